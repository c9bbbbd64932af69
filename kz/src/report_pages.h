// --informe of every study: the report a client is handed (reports/report.h),
// made from the study's result model (or, for a command whose result is not
// yet described by one, from its tables), with the title block the options
// or a header file give, the method's standard and clauses, the figures the
// command attached, and the input file's name and SHA-256 in the footer.
#pragma once

#include <string>
#include <string_view>

#include "kz/output.h"
#include "results/model.h"

namespace CLI {
class App;
}

namespace kz {

// What the options ask of the report.
struct ReportRequest {
  std::string path;         // --informe FILE (.pdf, .html or .txt); "" for none
  std::string header_file;  // --encabezado FILE.json
  std::string project, client, site, engineer, revision, date;
  std::string command;  // "malla"
  std::string method;   // --metodo as given ("legado" when not)
  std::string input;    // the study's input file, "" when none
};

// Adds --informe, --encabezado and the title block's options to `sub`.
void add_report_options(CLI::App& sub, ReportRequest& request);
// Whether `arg` names one of those options (--proyecto, or --proyecto=X):
// kz, which has no renderers, hands such a run to kz-completo.
bool report_option(std::string_view arg);

// Adds the report file asked for to `report`'s files (written with the
// output or not at all); a Failure (code 2) for a name that is neither .pdf,
// .html nor .txt, a header file that cannot be read, or a report that cannot
// be made.
void add_report_file(Report& report, const ReportRequest& request);

// The blocks of a result model's parts on the report face: header values
// and tables as report tables, notes as paragraphs.
void add_model_blocks(reports::ReportDocument& doc, const results::Model& model);

// One study's section of a report that holds several (a project): its
// name as a first-level heading, then the method and the standard it
// follows, its data and results, its figures and its warnings, as its own
// report has them.
void add_study_section(reports::ReportDocument& doc, const results::Model& model,
                       const std::string& command, const std::string& method,
                       const std::vector<reports::ReportFigure>& figures);

}  // namespace kz
