#pragma once

#include <ostream>

// A shim over SQLite's default VFS that fails one kind of file operation from its Nth call on, the way
// a failing or full disk keeps failing, until disarmed. Installed as the default VFS, so the family-file
// layer goes through it unchanged.
enum class Fault { Write, Sync, Truncate, Open, Full };
constexpr Fault AllFaults[] = {Fault::Write, Fault::Sync, Fault::Truncate, Fault::Open, Fault::Full};
const char* faultName(Fault fault);
// So that a failing case names its fault rather than printing its bytes.
inline void PrintTo(Fault fault, std::ostream* out) { *out << faultName(fault); }

void installFaultVfs();
// Calls of the kind are counted from here; the nth (from 1) and every later one fails.
void armFault(Fault fault, int nth);
void disarmFault();
// Calls of the armed kind since armFault, failed ones included.
int faultCalls();
int faultsInjected();
