#pragma once
// A memory barrier run on behalf of every thread of the process at once.
// A thread that calls ProcessBarrier() knows that each other thread of the
// process has executed a full memory barrier before the call returns (the
// kernel interrupts the CPUs that run them; a thread not running at that
// moment passed through one when it was switched out). The heap's lock uses
// it so that its common path needs no barrier of its own.
//
// Neither function allocates, and both leave errno as they found it: they run
// inside the heap's lock, from the global operator new and delete.

// Readies the process for ProcessBarrier. The first call asks the kernel and
// registers the process; later calls answer the same. False when the kernel
// has no such barrier or refuses it (a sandbox that filters system calls).
// The registration belongs to the address space: a forked child keeps it.
bool EnableProcessBarrier();

// Runs the barrier; false when it could not be had (also after EnableProcess
// Barrier answered false). A refusal for want of registration registers the
// process again, and a transient failure of the kernel is retried, before
// the answer is false.
bool ProcessBarrier();
