/*
 * Builds the texts of a log entry: the labels, the file head and each line in its two forms. New
 * picks the labels and has to run before Label is used; Write then adds each line to the file
 * buffer and the screen buffer. The file form comes from the virtual Write2, so a text log reuses
 * Write unchanged. CreateLog later puts the file buffer into the log, using PreHeader to find the
 * newest entry.
 */
#include "comun/error_log.h"

#include "platform/gkit.h"
#include "platform/markup.h"
#include "platform/text.h"

namespace {

// The order must match LogLabel in both lists, since labels are picked by position alone.
const std::vector<std::string> kEnglishLabels = {
    "GKit Errors Log", "Application: ", "Date: ",  "Time: ",       "Version: ", "Alias in use: ",
    "Computer Name: ", "User Name: ",   "Error: ", "Called from ", "Events:",   "Program Error",
};

// Windows-1252: "\xF3" is the letter o with an acute accent.
const std::vector<std::string> kSpanishLabels = {
    "Registro de Errores de GKit",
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
    "Error de Programa",
};

bool IsSpanish(const std::string& language) {
  return language == "ESWIN" || language == "ES";
}

// The file head's four style rules.
constexpr char kStyleRules[] =
    "body{ font-family: sans-serif;background-color: #ffffff;font-size: 75%;color: #000000;}"
    "h1{font-family: sans-serif;font-size: 150%;color: #0000cc;font-weight: bold;"
    "background-color: #f0f0f0;}"
    ".updated{font-family: sans-serif;color: #cc0000;font-size: 110%;}"
    ".normaltext{font-family: sans-serif;font-size: 100%;color: #000000;font-weight: normal;"
    "text-transform: none;text-decoration: none;}";

}  // namespace

// ClassName is virtual, so New running on a text log is recorded as "GKIT_TERRORTXT:NEW".
std::string GKIT_TErrorHtml::Operation(const char* name) const {
  return std::string(ClassName()) + ":" + name;
}

// Labels count from 1, the vector from 0. Before New the vector is empty and at() throws
// std::out_of_range.
const std::string& GKIT_TErrorHtml::Label(int n) const {
  return aMessages.at(n - 1);
}

void GKIT_TErrorHtml::ErrorHeader(CallSite from) {
  CallScope level(Operation("ERRORHEADER"), from);
}

// Must not contain PreHeader: new entries go in front of its first occurrence, and a match inside
// the head would split it.
std::string GKIT_TErrorHtml::FileHeader(const std::string& title, CallSite from) {
  CallScope level(Operation("FILEHEADER"), from);
  return "<HTML><HEAD><TITLE>" + title + "</TITLE></HEAD>\r\n" +  //
         "<style> " + kStyleRules + "</style><BODY>\r\n" +        //
         "<H1 Align=Center>" + title + "</H1><br>\r\n";
}

GKIT_TErrorHtml& GKIT_TErrorHtml::New(const std::optional<std::string>& language, CallSite from) {
  CallScope level(Operation("NEW"), from);
  if (language && !text::IsEmptyValue(*language)) {
    cLang = *language;
  } else {
    // If the kit has no language either, the code stays empty and the English labels are used.
    cLang = _GKIT_GETLANGUAGE().value_or("");
  }
  aMessages = IsSpanish(cLang) ? kSpanishLabels : kEnglishLabels;
  return *this;
}

void GKIT_TErrorHtml::Write(const std::string& line, CallSite from) {
  CallScope level(Operation("WRITE"), from);
  cBufferFile += Write2(line);
  cBufferScreen += line + "\r\n";
}

std::string GKIT_TErrorHtml::Write2(const std::string& line, CallSite from) {
  // The line break is added after the escaping, or it would be escaped too.
  CallScope level(Operation("WRITE2"), from);
  // An entry's texts come from anywhere (paths, names, error texts): in the HTML file they
  // must stay text and never become markup.
  return markup::Escaped(text::WithoutTrailingBlanks(line), "&<>") + "<br>\r\n";
}

// Replaces the HTML values that the base class has already set. PreHeader is also the search
// marker: with a different text, existing logs would show no match, and the next entry would go in
// at the very start as if the log had none.
GKIT_TErrorTxt::GKIT_TErrorTxt() {
  PreHeader = " \r\n" + std::string(80, '-') + "\r\n \r\n";
  PostHeader = "\r\n\r\n";
  FileName = "ErrorLog.txt";
}

std::string GKIT_TErrorTxt::FileHeader(const std::string& /*title*/, CallSite /*from*/) {
  return {};
}

std::string GKIT_TErrorTxt::Write2(const std::string& line, CallSite from) {
  CallScope level(Operation("WRITE2"), from);
  return text::WithoutTrailingBlanks(line) + "\r\n";
}
