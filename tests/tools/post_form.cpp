// Posts one form as the client does and tells what came of it, for the HTTPS client's
// end-to-end test:
//   post_form URL USER PASSWORD FILE FILE_NAME OUT
// The body goes to OUT, created once the connection is open. Standard output gets the
// lines "connected N", "outcome NAME" and "description TEXT".
#include <cstdio>

#include "platform/files.h"
#include "platform/https.h"

namespace {

class FileSink : public https::ResponseSink {
 public:
  explicit FileSink(const char* name) : name_(name) {}
  void Connected() override {
    ++connections;
    out_ = files::File::Create(name_);
  }
  bool Body(std::string_view bytes) override {
    out_.Write(bytes);
    return true;
  }
  int connections = 0;

 private:
  const char* name_;
  files::File out_;
};

const char* OutcomeName(https::Outcome outcome) {
  switch (outcome) {
    case https::Outcome::kNotConnected:
      return "not-connected";
    case https::Outcome::kTimedOut:
      return "timed-out";
    case https::Outcome::kNoAnswer:
      return "no-answer";
    case https::Outcome::kAnswered:
      return "answered";
  }
  return "?";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fputs("usage: post_form URL USER PASSWORD FILE FILE_NAME OUT\n", stderr);
    return 2;
  }
  https::FormPost post{
      argv[1], {{"user", argv[2]}, {"password", argv[3]}}, {"file", argv[4], argv[5], "text/xml"}};
  FileSink sink(argv[6]);
  https::Result result = https::PostForm(post, sink);
  std::printf("connected %d\noutcome %s\ndescription %s\n", sink.connections,
              OutcomeName(result.outcome), result.description.c_str());
  return 0;
}
