// Readers of the networks a network-scale study takes: the suite's own
// three-phase and sequence-network data files (with any counts), a CSV
// element list and MATPOWER case files (version 2). A line that cannot be
// read throws InputError naming the file, the line and what was expected.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "data/failure.h"
#include "network/network.h"

namespace network {

// Bad input: the message names the file, the line and what was expected.
struct InputError {
  InputError(std::string message_) : message(std::move(message_)) {}
  InputError(std::string message_, data::Fatal failure)
      : message(std::move(message_)), data_failure(std::move(failure)) {}

  std::string message;
  // The data reader's failure, when the file is one of the suite's data
  // files: its parts, for the command line's own sentence.
  std::optional<data::Fatal> data_failure;
};

// The machine has not the memory a study of the file would need.
struct MemoryShortage {
  std::string message;
};

// Throws MemoryShortage when a study of a network file of `file_bytes`
// would need more than `available` bytes (nullopt: unknown, not checked).
void check_memory_for(const std::string& display_name, std::size_t file_bytes,
                      std::optional<std::size_t> available);

// Short-circuit conventions for a case file.
struct CaseOptions {
  // Subtransient reactance of every in-service generator, per unit on the
  // generator's own MVA base (the case's baseMVA when it gives none).
  double xd_pu = 0.2;
};

// The whole file as text; throws InputError when it cannot be opened, is
// not a regular file or is larger than the largest network file read.
std::string read_text_file(const std::string& display_name, const std::string& path);

// The three-phase data file of the fault programs: bus_count, element_count,
// then origin, destination, resistance, reactance per element. Buses 1 to
// bus_count; positive sequence only.
Network parse_three_phase_file(const std::string& display_name, std::string text);
// The sequence-network data file: the positive network, then the zero one,
// each its counts and elements. Buses 1 to the larger of the two counts.
Network parse_sequence_file(const std::string& display_name, std::string text);
// CSV with a header row: desde,hasta,r,x and optionally r0,x0 (both blank
// where an element has no zero-sequence part). Buses are the numbers used.
Network parse_element_csv(const std::string& display_name, std::string_view text);
// MATPOWER case, version 2: baseMVA, bus, gen, branch.
Network parse_matpower_case(const std::string& display_name, std::string_view text,
                            const CaseOptions& options = {});

enum class InputKind { kThreePhase, kSequences, kCsv, kCase };
// What the name's extension says: .m a case file, .csv an element list,
// anything else one of the suite's data files (`suite_kind`).
InputKind input_kind(const std::string& path, InputKind suite_kind);

// Reads and parses `path` as `kind`; throws MemoryShortage first when the
// study of a file that size would not fit in the memory free now.
Network read_network(const std::string& path, InputKind kind, const CaseOptions& options = {});

}  // namespace network
