// The state of one run: filled by MAIN in the order of its steps, read by the service
// routines and by the deletion helpers.
#pragma once

#include <string>
#include <vector>

#include "comun/fparsequw.h"

struct RunState {
  std::string CVERSION;           // "ZELQROTUM 2.1": the title of the client's boxes
  bool LDEBUG = false;            // DEBUG, upper-cased, equals "SI"
  double NMODO = 0;               // 0 = test mode (testing host), anything else production
  bool LSILENCIOSO = true;        // hides the boxes that are shown only when not silent
  std::string CPATHIN;            // input folder, "" for the current folder
  std::string CPATHOUT;           // output folder, "" for the current folder
  std::string CUSERARBA;          // the service user's CUIT, sent as the field "user"
  std::string CPASSARBA;          // the service password, untrimmed, sent as "password"
  std::string CMENSAJE;           // the service routine's result message
  std::vector<Row> ACABENT;       // the request file's rows; the first is the request row
  std::string CFILECABECERA1;     // CPATHIN + "zelqrotumcabe.csv", preferred request file
  std::string CFILECABECERA2;     // CPATHIN + "zelqcabe.csv", fallback request file
  std::string CFILECABECERA;      // the request file in use
  std::string CFILESALIDA;        // CPATHOUT + "zelqrotk.csv", the output file
  std::string CFILEERROR;         // CPATHOUT + "zelqrotx.txt", the error file
  std::string CFILEXMLRECIBIDO;   // CPATHOUT + "rotumrespuesta.xml", the stored answer
  std::string CFILEXMLENVIADO;    // the request document as sent; deleted after a success
  std::string CNOMBREFILE;        // "DFEServicioConsulta_"
  std::string CARCHPEDIDOTMP;     // CPATHOUT + CNOMBREFILE + ".xml"
  std::string CNOMBREFILEPADRON;  // "DFEServicioDescargaPadron_"
  std::string CARCHPEDIDOPADRON;  // CPATHOUT + CNOMBREFILEPADRON + ".xml"
};

// The run in progress, or nullptr outside MAIN. The fatal report reads its version text
// and the library's deletion routine its error-file name from wherever they run. A run that
// a C++ exception has left stays active, with its version text alone, for the fatal report
// of that fault.
const RunState* ActiveRunState();

// Makes `run` the active run for the scope's lifetime (see ActiveRunState for a fault).
class ActiveRunScope {
 public:
  explicit ActiveRunScope(const RunState& run);
  ~ActiveRunScope();
  ActiveRunScope(const ActiveRunScope&) = delete;
  ActiveRunScope& operator=(const ActiveRunScope&) = delete;

 private:
  const RunState* previous_;
  int uncaught_on_entry_;
};
