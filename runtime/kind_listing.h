// `vivix --list-kinds` and `vivix --list-controls KIND`: the module kinds --render --kind plays,
// and one kind's controls as its own control table declares them.
#pragma once

#include <cstdio>
#include <string>

namespace vivix {

// Prints the name of every kind --kind accepts, one a line. 0. Any thread.
int listKindsCommand(FILE* out);

// Prints the controls of `kind` (named in any case): slot, name, range, default value and, when
// it is not "Set", the default source. 0; 2 with a message on `err` for an unknown kind.
int listControlsCommand(const std::string& kind, FILE* out, FILE* err);

}  // namespace vivix
