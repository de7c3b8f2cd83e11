/*
 * Checks the error log in its HTML and text forms: the labels, the lines as they are buffered, and
 * the file that CreateLog writes. An entry is built in cBufferFile from PreHeader, the written
 * lines and PostHeader, and CreateLog then puts it before the older entries. The older content
 * must survive whatever goes wrong, so the file tests compare whole contents and also list the
 * folder, where a leftover working file would show. The text form derives from the HTML one and
 * differs in its markers, line ends, file name and lack of a head.
 */
#include "comun/error_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "log_file_test.h"
#include "platform/gkit.h"
#include "test_support.h"

namespace {

using log_file_test::Entries;
using log_file_test::LogFileTest;
using test_support::ReadBytes;
using test_support::WriteBytes;

// Labels are found by position, so both languages must keep the same order, from the title of the
// log to "Program Error".
const std::vector<std::string> kEnglish = {
    "GKit Errors Log", "Application: ", "Date: ",  "Time: ",       "Version: ", "Alias in use: ",
    "Computer Name: ", "User Name: ",   "Error: ", "Called from ", "Events:",   "Program Error"};
// The accented letters are single Windows-1252 bytes, not UTF-8.
const std::vector<std::string> kSpanish = {"Registro de Errores de GKit",
                                           "Aplicaci\xF3n: ",
                                           "Fecha: ",
                                           "Hora: ",
                                           "Versi\xF3n Compilador: ",
                                           "Alias en uso: ",
                                           "Nombre de Equipo: ",
                                           "Nombre de Usuario: ",
                                           "Error: ",
                                           "Llamada desde ",
                                           "Eventos:",
                                           "Error de Programa"};

// Begins each HTML entry, and is what CreateLog looks for to find where the older entries start.
const std::string kHtmlMarker = "<HR>\r\n<p class=\"updated\">";
const std::string kTextMarker = " \r\n" + std::string(80, '-') + "\r\n \r\n";

// Only the exact codes ES and ESWIN give Spanish: lower case, a trailing blank or a longer word
// gives English. A missing, empty or blank language is replaced by that of the kit, and cLang then
// holds the replacement.
TEST(ErrorLog, LabelsByLanguage) {
  const std::string kit = _GKIT_GETLANGUAGE().value_or("");
  struct Case {
    std::optional<std::string> language;
    std::string lang;
    const std::vector<std::string>* labels;
  } cases[] = {
      {"ES", "ES", &kSpanish},        {"ESWIN", "ESWIN", &kSpanish}, {"es", "es", &kEnglish},
      {"ES ", "ES ", &kEnglish},      {"ESP", "ESP", &kEnglish},     {"EN", "EN", &kEnglish},
      {std::nullopt, kit, &kEnglish}, {"", kit, &kEnglish},          {" \t", kit, &kEnglish},
  };
  for (const Case& c : cases) {
    GKIT_TErrorHtml log;
    // New gives back the object itself, not a copy.
    EXPECT_EQ(&log.New(c.language), &log);
    EXPECT_EQ(log.cLang, c.lang);
    EXPECT_EQ(log.aMessages, *c.labels) << c.lang;
  }
}

TEST(ErrorLog, MembersOfANewObject) {
  GKIT_TErrorHtml html;
  GKIT_TErrorTxt text;
  EXPECT_TRUE(html.aMessages.empty());
  EXPECT_EQ(html.PreHeader, kHtmlMarker);
  EXPECT_EQ(html.PreHeader.size(), 25u);
  EXPECT_EQ(html.PostHeader, "</p>");
  EXPECT_EQ(html.FileName, "ErrorLog.htm");
  EXPECT_EQ(text.PreHeader, kTextMarker);
  EXPECT_EQ(text.PreHeader.size(), 88u);
  EXPECT_EQ(text.PostHeader, "\r\n\r\n");
  EXPECT_EQ(text.FileName, "ErrorLog.txt");
  for (const GKIT_TErrorHtml* log : {&html, static_cast<GKIT_TErrorHtml*>(&text)}) {
    // The joined text is empty only if all four members are.
    EXPECT_EQ(log->cBufferFile + log->cBufferScreen + log->cLang + log->Path, "");
  }
}

// Trailing blanks are cut from the line for the file, but a tab stays and also protects what
// stands before it. Only the HTML form escapes &, < and >. The screen buffer gets the line uncut
// and unescaped in both forms.
TEST(ErrorLog, LineForms) {
  struct Case {
    const char* line;
    const char* html;
    const char* text;
  } cases[] = {
      {"Error: x  ", "Error: x<br>\r\n", "Error: x\r\n"},
      {"tab\t ", "tab\t<br>\r\n", "tab\t\r\n"},
      {"", "<br>\r\n", "\r\n"},
      {"a < b && c > d ", "a &lt; b &amp;&amp; c &gt; d<br>\r\n", "a < b && c > d\r\n"},
  };
  for (const Case& c : cases) {
    GKIT_TErrorHtml html;
    GKIT_TErrorTxt text;
    EXPECT_EQ(html.Write2(c.line), c.html);
    EXPECT_EQ(text.Write2(c.line), c.text);
    // Write adds to the buffers what Write2 only returns; the comparisons below would find the
    // line twice if Write2 stored it too.
    html.Write(c.line);
    text.Write(c.line);
    EXPECT_EQ(html.cBufferFile, c.html);
    EXPECT_EQ(text.cBufferFile, c.text);
    EXPECT_EQ(html.cBufferScreen, std::string(c.line) + "\r\n");
    EXPECT_EQ(text.cBufferScreen, html.cBufferScreen);
  }
}

TEST(ErrorLog, FileHeader) {
  GKIT_TErrorHtml html;
  const std::string head = html.FileHeader("GKit Errors Log");
  EXPECT_EQ(head.size(), 504u);
  EXPECT_EQ(head.substr(0, 51), "<HTML><HEAD><TITLE>GKit Errors Log</TITLE></HEAD>\r\n");
  EXPECT_EQ(head.substr(51, 32), "<style> body{ font-family: sans-");
  const std::string end = "</style><BODY>\r\n<H1 Align=Center>GKit Errors Log</H1><br>\r\n";
  EXPECT_EQ(head.substr(head.size() - end.size()), end);
  // The title stands twice in the head, so without its 15 characters the size falls by 30, from
  // 504 to 474.
  EXPECT_EQ(html.FileHeader("").size(), 474u);
  EXPECT_EQ(GKIT_TErrorTxt().FileHeader("GKit Errors Log"), "");
}

// The new entry goes right before the first marker, and what stands before that marker stays on
// top. Without any marker the old content counts as foreign: a fresh head goes first and all of
// the old text follows the entry. A single end-of-file byte 1A is dropped from the end, so two of
// them leave one.
TEST_F(LogFileTest, HtmlEntryGoesNewestFirst) {
  const std::string head = GKIT_TErrorHtml().FileHeader("GKit Errors Log");
  const std::string older = kHtmlMarker + "older<br>\r\n</p>";
  // Holds a second marker inside its text, which shows that only the first one in the file decides
  // the place.
  const std::string oldest = kHtmlMarker + "old " + kHtmlMarker + " text<br>\r\n</p>";
  // The old log is read in blocks of 64 KiB: this marker begins in one and ends in the next.
  const std::string filler((1 << 16) - 10, 'x');
  // The filler is 65526 bytes long, so 10 of the marker's 25 bytes end the first block and 15
  // begin the second.
  struct Case {
    const char* what;
    std::optional<std::string> old;
    std::string top;   // what stands before the new entry
    std::string tail;  // what follows it
  } cases[] = {
      {"no log", std::nullopt, head, ""},
      {"empty log", "", head, ""},
      {"earlier log", head + older + oldest, head, older + oldest},
      {"foreign file", "<html>mine</html>", head, "<html>mine</html>"},
      {"end-of-file mark", head + older + "\x1A", head, older},
      {"one mark only", "x\x1A\x1A", head, "x\x1A"},
      {"text before the first marker", "junk" + oldest, "junk", oldest},
      {"marker across a block of reading", filler + oldest, filler, oldest},
      {"long log without marker", filler + filler + "\x1A", head, filler + filler},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(LogName("ErrorLog.htm"));
    if (c.old) WriteBytes(LogName("ErrorLog.htm"), *c.old);
    GKIT_TErrorHtml log = NewLog<GKIT_TErrorHtml>("new & <b>");
    // Kept apart to show below that CreateLog leaves the buffer as it was.
    const std::string entry = log.cBufferFile;
    log.CreateLog();
    EXPECT_EQ(ReadBytes(LogName("ErrorLog.htm")), c.top + entry + c.tail) << c.what;
    EXPECT_EQ(log.cBufferFile, entry);
    EXPECT_EQ(Entries(dir_.path()), std::vector<std::string>{"ErrorLog.htm"}) << c.what;
  }
}

// With no head to write, the entry always starts the file, and foreign text simply follows it. Of
// the three line ends that close an entry, one comes from Write2 and two from PostHeader.
TEST_F(LogFileTest, TextEntryGoesNewestFirstWithoutHead) {
  const std::string older = kTextMarker + "older\r\n\r\n\r\n";
  struct Case {
    std::optional<std::string> old;
    std::string tail;
  } cases[] = {{std::nullopt, ""}, {"", ""}, {older, older}, {"foreign", "foreign"}};
  for (const Case& c : cases) {
    std::filesystem::remove(LogName("ErrorLog.txt"));
    if (c.old) WriteBytes(LogName("ErrorLog.txt"), *c.old);
    GKIT_TErrorTxt log = NewLog<GKIT_TErrorTxt>("new & <b>");
    log.CreateLog();
    EXPECT_EQ(ReadBytes(LogName("ErrorLog.txt")), kTextMarker + "new & <b>\r\n\r\n\r\n" + c.tail);
  }
}

TEST_F(LogFileTest, LogThatCannotBeRewrittenKeepsItsEntries) {
  namespace fs = std::filesystem;
  using fs::perms;
  struct Case {
    const char* what;
    perms folder;
    std::optional<perms> log;
    bool needs_modes;  // holds only where permissions can deny reading and folder writes
  } cases[] = {
      {"unwritable folder", perms(0555), std::nullopt, true},
      {"read-only log", perms(0777), perms(0444), false},
      {"unreadable log", perms(0777), perms(0222), true},
  };
  const std::string old = "<html>mine</html>";
  for (const Case& c : cases) {
    if (c.needs_modes && !test_platform::kPermissionsDenyReadAndFolderWrites) continue;
    if (c.log && !test_platform::ReadOnlyBinds(dir_.path())) continue;
    // Opened to its owner first, so that the old log can be removed and a new one planted; the
    // mode under test comes only after that.
    fs::permissions(dir_.path(), perms(0700));
    fs::remove(LogName("ErrorLog.htm"));
    if (c.log) {
      WriteBytes(LogName("ErrorLog.htm"), old);
      fs::permissions(LogName("ErrorLog.htm"), *c.log);
    }
    fs::permissions(dir_.path(), c.folder);
    GKIT_TErrorHtml log = NewLog<GKIT_TErrorHtml>("new");
    // Root passes over permission bits, so the step has to run without its rights for the modes to
    // deny anything.
    const int status = test_support::RunUnprivileged([&] {
      log.CreateLog();
      return 0;
    });
    EXPECT_EQ(status, 0) << c.what;
    // The folder is opened again before the checks, which have to list it and read the log.
    fs::permissions(dir_.path(), perms(0700));
    if (c.log) {
      // Mode 0222 denies reading to the owner too, so it is lifted before the contents are
      // compared.
      fs::permissions(LogName("ErrorLog.htm"), perms(0600));
      EXPECT_EQ(ReadBytes(LogName("ErrorLog.htm")), old) << c.what;
      EXPECT_EQ(Entries(dir_.path()), std::vector<std::string>{"ErrorLog.htm"}) << c.what;
    } else {
      EXPECT_TRUE(Entries(dir_.path()).empty()) << c.what;
    }
  }
}

TEST_F(LogFileTest, FailurePartWayKeepsTheOlderEntries) {
  // Four times the limit set below, so the new log cannot fit even before its head and entry are
  // counted.
  const std::string old = std::string(4000, 'o');
  WriteBytes(LogName("ErrorLog.htm"), old);
  GKIT_TErrorHtml log = NewLog<GKIT_TErrorHtml>("new");
  // A file size limit makes the write of the new log fall short, as a full disk would.
  if (!test_platform::kHasFileSizeLimit) {
    GTEST_SKIP() << "no file size limit on this system to make a write fall short";
  }
  // The limit is set in a child process, where it cannot hinder the rest of the tests. Exit code 0
  // shows that CreateLog came back after the short write instead of ending the program; 2 means
  // the limit could not be set.
  EXPECT_EXIT(
      {
        if (!test_platform::LimitFileSize(1000)) std::_Exit(2);
        log.CreateLog();
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadBytes(LogName("ErrorLog.htm")), old);
  EXPECT_EQ(Entries(dir_.path()), std::vector<std::string>{"ErrorLog.htm"});
}

TEST_F(LogFileTest, FolderOfTheLog) {
  const std::filesystem::path inner = dir_.path() / "logs";
  std::filesystem::create_directory(inner);
  // The folder may be given with or without its closing slash.
  for (const std::string& path : {inner.string(), inner.string() + "/"}) {
    GKIT_TErrorHtml log = NewLog<GKIT_TErrorHtml>("x");
    log.Path = path;
    log.CreateLog();
    EXPECT_TRUE(std::filesystem::exists(inner / "ErrorLog.htm")) << path;
    std::filesystem::remove(inner / "ErrorLog.htm");
  }
  // An empty Path is the current directory.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(inner);
  GKIT_TErrorHtml log = NewLog<GKIT_TErrorHtml>("x");
  // Blanks and tabs alone count as an empty Path.
  log.Path = " \t";
  log.CreateLog();
  // The current folder belongs to the whole process, so it is put back before anything else is
  // checked.
  std::filesystem::current_path(before);
  EXPECT_TRUE(std::filesystem::exists(inner / "ErrorLog.htm"));
}

TEST_F(LogFileTest, DeleteAndCopy) {
  GKIT_TErrorHtml log = NewLog<GKIT_TErrorHtml>("x");
  const std::string copy = dir_.Name("copy.htm");
  // Nothing to delete counts as success, whereas a copy without a log fails.
  EXPECT_TRUE(log.DeleteLog()) << "no log to delete";
  EXPECT_FALSE(log.CopyLog(copy)) << "no log to copy";
  WriteBytes(copy, "stale");
  EXPECT_FALSE(log.CopyLog(copy));
  EXPECT_FALSE(std::filesystem::exists(copy)) << "the target goes before the log is looked for";

  log.CreateLog();
  const std::string content = ReadBytes(LogName("ErrorLog.htm"));
  // A target that already exists must be replaced and not make the copy fail.
  WriteBytes(copy, "stale");
  EXPECT_TRUE(log.CopyLog(copy));
  EXPECT_EQ(ReadBytes(copy), content);
  EXPECT_TRUE(log.DeleteLog());
  EXPECT_FALSE(std::filesystem::exists(LogName("ErrorLog.htm")));
}

}  // namespace
