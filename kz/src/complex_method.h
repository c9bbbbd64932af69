// The complex method of kz trifasica and kz monofasica (--metodo complejo):
// the network-scale studies of kz_network on the suite's data files, CSV
// element lists and case files, with the results streamed out bus by bus
// so that a network of 10^5 buses is never held twice.
#pragma once

#include <complex>
#include <optional>
#include <string>
#include <vector>

#include "data/progress.h"
#include "kz/output.h"

namespace CLI {
class App;
}

namespace kz {

// The options of the method, the same on both fault commands.
struct MethodOptions {
  std::string method = "legado";  // --metodo legado|complejo
  double c = 1.0;                 // --c: prefault voltage, p.u.
  std::string zf;                 // --zf R+jX: fault impedance, p.u.
  double xd = 0.2;                // --xd: generators' X''d on their own base
};

// Declares --metodo, --c, --zf and --xd on a fault command, and adds the
// conventions of the complex method to its help.
void add_method_options(CLI::App& sub, MethodOptions& options);

// True for "complejo", false for "legado"; any other name is a Failure
// (exit code 2). --c, --zf and --xd given with the legacy method are a
// Failure too: that method has no such quantities.
bool complex_method_chosen(const MethodOptions& options, const CLI::App& sub);

// A complex value of an option, `text` as typed: "R+jX", "R-jX", "jX", "R",
// or "R,X" where neither part reads as the digits after a decimal comma
// ("0.05,0.1" and "0,1" are kept, "0,05" is refused); anything else is a
// Failure (exit code 2) with examples.
std::complex<double> complex_value(const std::string& option, const std::string& text);

enum class FaultType { kThreePhase, kGround };

struct ComplexRequest {
  std::string file;
  std::vector<int> buses;  // --barra, bus numbers of the input, each once
  bool all = false;        // --todas
  std::optional<double> kva;
  std::optional<double> kv;
};

// The request from the options as typed (--barra K ..., --todas, --kva,
// --kv); a value that is not a number is a Failure (exit code 2).
ComplexRequest complex_request(const std::string& file, const std::vector<std::string>& buses,
                               bool all, const std::string& kva, const std::string& kv);

// Reads the network (by the file's extension: .m case file, .csv element
// list, otherwise the command's own data file), prepares the study and
// returns the report that writes it. Bad input: Failure with exit code 2;
// no solution (an island, a singular matrix): exit code 1, before anything
// is written.
// `progress`, when given, hears of the stages (reading, factoring, the
// diagonal of Z, writing).
Report complex_fault_report(FaultType type, const ComplexRequest& request,
                            const MethodOptions& options, data::Progress* progress = nullptr);

}  // namespace kz
