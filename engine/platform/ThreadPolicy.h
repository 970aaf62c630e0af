#pragma once
// How the engine's OpenMP threads wait between and at the end of their parallel regions.

namespace tesmar {

// Whether a parallel region of about `steps` elementary steps (one component of a distance, one
// cell of a table) pays for waking the team and waiting for its slowest thread. Below it the
// calling thread does the work alone: on a machine busy with other work a team on a tiny job
// waits for cores far longer than the job takes. Every parallel region of the engine asks it in
// its if clause; the results never depend on the answer.
inline bool WorthThreads(double steps) {
  return steps >= 2e5;
}

// OpenMP's threads, unless told otherwise, spin for a while when they run out of work. On a
// machine whose cores are busy with other work the spinning threads take the cores from the one
// still computing, and a run with two threads can take a hundred times as long as with one. The
// runtime reads its wait policy once, when it is loaded, before main: so a program that must wait
// passively calls this first thing in main, with its own argv. When the user has set
// OMP_WAIT_POLICY, nothing changes. Otherwise the variable is set to "passive" and the program
// starts again in place (execv of itself, same arguments, same process), so that the runtime
// reads it; it does not return then. It returns when the policy is already the user's or
// passive, or when the program cannot be started again (it then runs on with the default).
// A host that cannot start again (a Python module) sets the variable before it loads the engine.
void ApplyThreadWaitPolicy(char** argv);

}  // namespace tesmar
