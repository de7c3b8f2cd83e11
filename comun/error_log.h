// The error log: one entry per fatal error, newest first, in "ErrorLog.htm" (HTML) or
// "ErrorLog.txt" (plain text) in the current directory. A log object holds the labels of
// one language and two buffers: the entry in its file form and the text of the stop box.
//
// Every operation and every member is taken from the class of the object it runs on: an
// operation of the HTML log that runs on a text log uses the text log's Write2,
// FileHeader, PreHeader, PostHeader and FileName.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/call_chain.h"

// Label numbers of `aMessages`, 1 to 12.
enum LogLabel : int {
  kLabelTitle = 1,     // the HTML file head's title and heading
  kLabelApplication,   // entry line with the program file's path
  kLabelDate,          // entry line with the date and time: before the date
  kLabelTime,          // the same line, before the time of day
  kLabelKitVersion,    // entry line with the GUI kit's version text
  kLabelAlias,         // entry line with the selected table's alias
  kLabelComputer,      // entry line with the computer's name
  kLabelUser,          // entry line with the user's name
  kLabelError,         // entry line with the error text
  kLabelCalledFrom,    // one call-stack line per active routine
  kLabelEvents,        // heading of the kit's event list in a free entry
  kLabelProgramError,  // the stop box's title
};

// The HTML error log.
class GKIT_TErrorHtml {
 public:
  GKIT_TErrorHtml() = default;
  virtual ~GKIT_TErrorHtml() = default;

  std::vector<std::string> aMessages;  // the 12 labels, made by New
  std::string cBufferFile;             // the entry being built, in its file form
  std::string cBufferScreen;           // the text of the stop box being built
  std::string cLang;                   // the language code that chose the labels
  std::string FileName = "ErrorLog.htm";
  std::string Path;                 // the log's folder; empty for the current directory
  std::string PostHeader = "</p>";  // closes an entry's header lines
  std::string PreHeader = "<HR>\r\n<p class=\"updated\">";  // opens every entry; the marker

  // Replaces `target` with a copy of the log file. False when the target cannot be
  // deleted or there is no log; a failure of the copy itself is raised as a runtime error.
  virtual bool CopyLog(const std::string& target, CallSite from = CallSite::current());
  // Puts cBufferFile into the log file as its newest entry, behind the file head, under a
  // lock that other processes' rewrites wait for. Only a regular file is a log. A log that
  // cannot be read or written keeps its old content and gets nothing; the buffers stay.
  virtual void CreateLog(CallSite from = CallSite::current());
  // Deletes the log file; true when no log file is there afterwards.
  virtual bool DeleteLog(CallSite from = CallSite::current());
  // A hook between an entry's header lines and its PostHeader; does nothing here.
  virtual void ErrorHeader(CallSite from = CallSite::current());
  // The fatal report: the entry, the log, the stop box, the end of the process with
  // status 1. The call-stack lines begin at level offset + 1 (level 0 is this operation).
  // The log classes never return; a class derived from them may.
  virtual void ErrorMessage(const std::string& text, int offset,
                            CallSite from = CallSite::current());
  // The HTML file head: three lines, the title in the first and the last.
  virtual std::string FileHeader(const std::string& title, CallSite from = CallSite::current());
  // Sets cLang and the labels: Spanish for "ES" and "ESWIN" exactly, English for any other
  // code. An absent or empty language takes the GUI kit's.
  virtual GKIT_TErrorHtml& New(const std::optional<std::string>& language = std::nullopt,
                               CallSite from = CallSite::current());
  // A free entry: the message, the call-stack lines from level offset + 1 when an offset is
  // given, the kit's events when asked for; written to the log, then both buffers emptied.
  virtual void PutMsg(const std::string& message, std::optional<int> offset = std::nullopt,
                      bool events = false, CallSite from = CallSite::current());
  // Appends the line to both buffers: in its file form, and unchanged with CR LF.
  virtual void Write(const std::string& line, CallSite from = CallSite::current());
  // The line in the file's form: without trailing blanks, "&", "<" and ">" escaped, then
  // "<br>" and CR LF.
  virtual std::string Write2(const std::string& line, CallSite from = CallSite::current());

 protected:
  // The class name in capitals, which names the call-chain levels of the operations.
  virtual const char* ClassName() const { return "GKIT_TERRORHTML"; }
  // The call-chain level name of one of this object's operations.
  std::string Operation(const char* name) const;
  // Label `n` of aMessages; New must have run.
  const std::string& Label(int n) const;

 private:
  // The log's full name: its folder text followed by FileName; nothing when the current
  // folder, which an empty Path stands for, has no name (it was removed).
  std::optional<std::string> FullName() const;
  // Passes the call-stack line of each level from level offset + 1 outward to Write.
  void WriteCallStack(int offset);
};

// The plain-text error log. It has no file head.
class GKIT_TErrorTxt : public GKIT_TErrorHtml {
 public:
  GKIT_TErrorTxt();

  // Always the empty text, whatever the title.
  std::string FileHeader(const std::string& title, CallSite from = CallSite::current()) override;
  // The line without trailing blanks, then CR LF.
  std::string Write2(const std::string& line, CallSite from = CallSite::current()) override;

 protected:
  const char* ClassName() const override { return "GKIT_TERRORTXT"; }
};
