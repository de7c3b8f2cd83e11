// ERRORTXT: the operating-system error texts of the file operations.
#include <iterator>
#include <string>

#include "comun/lib_apli.h"
#include "platform/argument_check.h"
#include "platform/text.h"

namespace {

struct ErrorText {
  int code;
  const char* text;
};

// The codes have gaps (14, 37, 39 to 49, 73 to 79 and 81), and 0 has no row either; all of these
// get the fallback text. The search is linear, so the order of rows matters only if a code appears
// twice, when the first one wins.
constexpr ErrorText kErrorTexts[] = {
    {1, "Invalid function number"},
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many open files (no handles left)"},
    {5, "Access denied"},
    {6, "Invalid handle"},
    {7, "Memory control blocks destroyed"},
    {8, "Insufficient memory"},
    {9, "Invalid memory block address"},
    {10, "Invalid environment"},
    {11, "Invalid format"},
    {12, "Invalid access code"},
    {13, "Invalid data"},
    {15, "Invalid drive was specified"},
    {16, "Attempt to remove the current directory"},
    {17, "Not same device"},
    {18, "No more files"},
    {19, "Attempt to write on write-protected media"},
    {20, "Unknown unit"},
    {21, "Drive not ready"},
    {22, "Unknown command"},
    {23, "Cyclic redundancy check (CRC) -- part of disk is bad"},
    {24, "Bad request structure length"},
    {25, "Seek error"},
    {26, "Unknown media type"},
    {27, "Sector not found"},
    {28, "Printer out of paper"},
    {29, "Write fault"},
    {30, "Read fault"},
    {31, "General failure"},
    {32, "Sharing violation"},
    {33, "Lock violation"},
    {34, "Invalid disk change"},
    {35, "FCB unavailable"},
    {36, "Sharing buffer overflow"},
    {38, "Unable to complete the operation"},
    {50, "Network request not supported"},
    {51, "Remote computer not listening"},
    {52, "Duplicate name on network"},
    {53, "Network path not found"},
    {54, "Network busy"},
    {55, "Network device no longer exists"},
    {56, "NETBIOS command limit exceeded"},
    {57, "System error, NETBIOS error"},
    {58, "Incorrect response from network"},
    {59, "Unexpected network error"},
    {60, "Incompatible remote adapter"},
    {61, "Print queue full"},
    {62, "Not enough space for print file"},
    {63, "Print file was cancelled"},
    {64, "Network name was denied"},
    {65, "Access denied"},
    {66, "Network device type incorrect"},
    {67, "Network name not found"},
    {68, "Network name limit exceeded"},
    {69, "NETBIOS session limit exceeded"},
    {70, "Sharing temporarily paused"},
    {71, "Network request not accepted"},
    {72, "Print or disk redirection is paused"},
    {80, "File exists"},
    {82, "Cannot make directory entry"},
    {83, "Fail on INT 24"},
    {84, "Too many redirections"},
    {85, "Duplicate redirection"},
    {86, "Invalid password"},
    {87, "Invalid parameter"},
    {88, "Network data fault"},
    {89, "Function not supported by network"},
    {90, "Required system component not installed"},
};
// Adding or dropping a row breaks the build until this count is changed too. It does not notice a
// mistyped or repeated code.
static_assert(std::size(kErrorTexts) == 69);

// A null code means that none was given and leads to the fallback. The result points to a string
// literal, so it stays valid after the return and must not be freed.
const char* StoredText(const Number* code) {
  if (code != nullptr) {
    for (const ErrorText& row : kErrorTexts) {
      // The int is compared with the value as it stands, without rounding: 5 finds "Access
      // denied", 5.5 finds nothing.
      if (row.code == code->value) return row.text;
    }
  }
  return "Error indeterminado";
}

}  // namespace

std::string ERRORTXT(const Value& code, CallSite from) {
  CallScope level("ERRORTXT", from);
  // Null has two meanings kept apart below: an absent code leaves it null and still yields the
  // fallback text, while a code of the wrong kind ends the call with an empty string.
  const Number* number = nullptr;
  if (!code.IsNothing()) {
    number = NumberArgument(code, kExactlyEqualArgument);
    if (number == nullptr) return {};
  }
  // Capitals are made here for table rows and fallback alike, so the rows can stay in mixed case:
  // 2 gives "FILE NOT FOUND", 14 gives "ERROR INDETERMINADO".
  return text::Upper(StoredText(number));
}
