// The back end of `vivix --registry`: prints and edits the registry database from the command
// line. Paths start with HKCU\, HKLM\ or HKCR\ (HKCU when none is given).
//   list PATH               subkeys as "Name\", then values as "name=string:text",
//                           "name=dword:N" or "name=hex:0a,ff" (type N: "name=hex(N):...");
//                           control characters in names and text are printed as "\xNN"
//   get PATH NAME           the value alone: text, decimal number or hex bytes
//   set PATH NAME VALUE     "dword:N" stores a number, "hex:0a,ff" raw bytes, "string:T" or any
//                           other text a string; the key is created when missing
//   delete PATH [NAME]      deletes the value NAME, or without NAME the key with its subtree
// NAME "" is the key's default value (listed as "@").
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace vivix {

// Runs one command; returns 0 on success, 1 when it failed (message on `err`), 2 on a usage
// error.
int runRegistryTool(Registry& reg, const std::vector<std::string>& args, FILE* out, FILE* err);

}  // namespace vivix
