#pragma once
// SIGTERM and SIGINT ask the program to end. The handler only raises a flag;
// the message loop sees it and ends the program the ordinary way (the window
// is destroyed, the loop ends, everything shuts down in order).

namespace platform {

// Installs the handlers for SIGTERM and SIGINT (SA_RESTART is not set, so a
// blocking wait returns early).
void InstallTerminationHandlers();
// True once a termination signal arrived (or RequestTermination was called).
bool TerminationRequested();
// What a signal does, for code and tests without a signal.
void RequestTermination();
// Forgets an earlier request (tests).
void ClearTermination();

} // namespace platform
