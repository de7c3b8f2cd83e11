#include "client/zelqrotum.h"

#include "client/run_state.h"
#include "client/s_writef.h"
#include "client/zelqrotum_borra.h"
#include "client/zelqrotum_report.h"
#include "client/zelqrotum_services.h"
#include "client/zelqrotum_settings.h"
#include "client/zelqrotum_usage.h"
#include "platform/date.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/text.h"

namespace zelqrotum {
namespace {

constexpr const char* kVersion = "ZELQROTUM 2.1";
constexpr const char* kRegistryRequest = "99999999999";
constexpr const char* kTestModeWarning =
    "Atenci\xF3n!!!\r\n"
    "Esta versi\xF3n es una demo y los datos obtenidos con ella NO\r\n"
    "SON VERIDICOS ya que provienen del servidor de testing de Arba";

void NameRunFiles(RunState& run) {
  run.CFILECABECERA1 = run.CPATHIN + "zelqrotumcabe.csv";
  run.CFILECABECERA2 = run.CPATHIN + "zelqcabe.csv";
  run.CFILESALIDA = run.CPATHOUT + "zelqrotk.csv";
  run.CFILEERROR = run.CPATHOUT + "zelqrotx.txt";
  run.CFILEXMLRECIBIDO = run.CPATHOUT + "rotumrespuesta.xml";
  run.CNOMBREFILE = "DFEServicioConsulta_";
  run.CARCHPEDIDOTMP = run.CPATHOUT + run.CNOMBREFILE + ".xml";
  run.CNOMBREFILEPADRON = "DFEServicioDescargaPadron_";
  run.CARCHPEDIDOPADRON = run.CPATHOUT + run.CNOMBREFILEPADRON + ".xml";
}

// The first file that cannot be deleted ends the run and keeps the later ones.
bool ClearEarlierRun(const RunState& run) {
  return BORRA(run, run.CARCHPEDIDOTMP) && BORRA(run, run.CFILESALIDA) &&
         BORRA(run, run.CFILEERROR) && BORRA(run, run.CFILEXMLRECIBIDO);
}

bool ChooseRequestFile(RunState& run) {
  if (files::ExistingFile(run.CFILECABECERA1)) {
    run.CFILECABECERA = run.CFILECABECERA1;
  } else if (files::ExistingFile(run.CFILECABECERA2)) {
    run.CFILECABECERA = run.CFILECABECERA2;
  } else {
    MSGEXCLAMATION("FALTA ARCHIVO CABECERA\r\n" + run.CFILECABECERA1 + " O " + run.CFILECABECERA2,
                   run.CVERSION);
    WRITEFILE(run.CFILEERROR, std::string("FALTA ARCHIVO CABECERA"));
    return false;
  }
  return true;
}

// The service cannot answer without its user, so a run without one asks it nothing.
bool HasServiceUser(const RunState& run) {
  if (!text::IsEmptyValue(run.CUSERARBA)) return true;
  ReportFailure(run, BoxLook::kWarning, "FALTA CUIT USUARIO ARBA", "FALTA CUIT USUARIO ARBA");
  return false;
}

// The request row needs its start date, end date and CUIT before anything is sent.
bool HasRequestRow(const RunState& run) {
  if (!run.ACABENT.empty() && run.ACABENT.front().size() >= 3) return true;
  MSGEXCLAMATION("ARCHIVO CABECERA INCOMPLETO\r\n" + run.CFILECABECERA, run.CVERSION);
  WRITEFILE(run.CFILEERROR, std::string("ARCHIVO CABECERA INCOMPLETO"));
  return false;
}

// A failed deletion of the sent document is shown but leaves the run a success.
void DeleteSentRequest(const RunState& run) {
  if (files::Delete(run.CFILEXMLENVIADO)) return;
  NotifyUnlessSilent(run, BoxLook::kWarning,
                     "ERROR BORRADO ARCHIVO TEMPORAL\r\n" + run.CFILEXMLENVIADO +
                         "\r\nERROR: " + text::NumberInPlaces(files::LastErrorCode(), 5));
}

bool LEODATOSENTRADA(RunState& run, CallSite from = CallSite::current()) {
  CallScope level("LEODATOSENTRADA", from);
  run.ACABENT = FPARSEQUW(run.CFILECABECERA);
  return true;
}

}  // namespace
}  // namespace zelqrotum

bool MAIN(const std::optional<std::string>& settings, CallSite from) {
  using namespace zelqrotum;
  CallScope level("MAIN", from);
  date::SetFormat("dd/mm/yyyy");
  RunState run;
  run.CVERSION = kVersion;
  ActiveRunScope active(run);
  run.LDEBUG = IsDebugOn(environment::Variable("DEBUG"));
  if (run.LDEBUG) MSGBOX("MODO DEBUG", run.CVERSION);

  RunSettings setting = SplitSettings(settings, PasswordDefault());
  if (IsUsageRequest(setting.mode)) {
    MSGBOX(UsageText(run.CVERSION), UsageTitle(run.CVERSION));
    return false;
  }
  run.NMODO = ModeNumber(setting.mode);
  if (run.NMODO == 0) MSGEXCLAMATION(kTestModeWarning, run.CVERSION);
  run.LSILENCIOSO = IsSilent(setting.silent);
  run.CPATHIN = FolderText(setting.folder_in);
  run.CPATHOUT = FolderText(setting.folder_out);
  NameRunFiles(run);
  // The request and answer files have fixed names, so a second run on this output folder
  // waits until this one has ended rather than send or read this run's files.
  files::FolderLock output_folder(run.CFILESALIDA);
  if (!ClearEarlierRun(run) || !ChooseRequestFile(run)) return false;

  run.CPASSARBA = setting.password;
  run.CUSERARBA = setting.user;
  if (!HasServiceUser(run)) return false;
  LEODATOSENTRADA(run);
  if (!HasRequestRow(run)) return false;

  bool registry = run.ACABENT.front()[2].starts_with(kRegistryRequest);
  if (!(registry ? BAJAPADRON(run) : CONSULTAALICUOTA(run))) {
    NotifyUnlessSilent(run, BoxLook::kWarning,
                       registry ? "ERROR AL BAJAR PADRON" : "ERROR AL RECUPERAR ALICUOTA");
    return false;
  }
  DeleteSentRequest(run);
  return true;
}
