#pragma once
// The platform layer logs through a sink of its own (it sits below the
// engine); this connects that sink to the console, so the platform's lines
// go where LogPrint's go. Called once at start-up, before the devices open.
void ConnectPlatformLog();
