#include "client/zelqrotum_borra.h"

#include "client/zelqrotum_report.h"
#include "platform/files.h"

namespace zelqrotum {

bool BORRA(const RunState& run, const std::string& path, CallSite from) {
  CallScope level("BORRA", from);
  // The deletion's own result is not enough: only a second look tells whether the file
  // is gone, and a file that was never there counts as deleted.
  if (files::ExistingFile(path)) files::Delete(path);
  if (!files::ExistingFile(path)) return true;
  ReportFailure(run, BoxLook::kWarning, "ERROR AL BORRAR ARCHIVO\r\n" + path,
                "ERROR AL BORRAR " + path);
  return false;
}

}  // namespace zelqrotum
