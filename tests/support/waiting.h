#pragma once

// The longest a test waits for what a busy machine may be slow to bring: a window shown or active, a
// dialog, another program's answer, a count that grows between events. Tests wait on the thing itself,
// so the bound only ends a wait that has failed; it is generous because a machine running builds and
// other tests beside this one can take seconds for what takes milliseconds alone.
inline constexpr int GenerousWait = 60000;
