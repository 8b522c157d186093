#pragma once
// The main loop: while the application is active and no message waits, one
// idle step runs; otherwise the next message is awaited (an inactive
// application sleeps here and runs no frames) and dispatched to the window
// procedure. The loop ends with the quit message, which the window's
// destruction posts.
class game_system;

void RunMessageLoop(game_system &system);
