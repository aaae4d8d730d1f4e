#pragma once

// The relay comes first: meetingd's event loop gets a core as soon as it
// wakes, and the threads it runs beside it (receiving upload bodies, the
// workers, closing removed files) give way to it.
class LoopPriority {
public:
    // For the event loop's thread, before it starts others: it asks the
    // scheduler for turns of 1 ms (where the kernel knows them, Linux 6.12
    // on), shorter than other threads', so that it takes the core at once
    // from a thread in the middle of its turn when it wakes. A background
    // thread reading upload bodies in bursts kept it waiting up to 6 ms
    // otherwise.
    static void TakeShortTurns();
    // Lowers the calling thread: a smaller share of a busy core (nice 10), and
    // the batch class, whose threads the scheduler never lets take the core
    // from a running thread when they wake (the loop wakes them for every
    // upload; woken on the loop's core they took it).
    static void LowerThisThread();
    // For a lowered thread between pieces of its work: a thread woken onto
    // its core meanwhile (the loop, or a client of the relay on the same
    // machine) gets the core now. The scheduler does not always let a woken
    // thread take the core from a running one (not when the woken one has
    // lately had more than its share), and otherwise decides again only at
    // its next tick, 4 ms later on some kernels. Nothing on other threads.
    static void GiveWay();
};
