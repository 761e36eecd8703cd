#pragma once

class KVBuildWorker;

/** While one lives on a thread, the amplifier's filter nodes changed there
    post their designs to the build worker instead of leaving them to the
    audio thread's next block: the worker designs and hands the design over,
    and the audio thread takes it at a block boundary. A live session's knob
    changes are applied on the audio thread inside one; an offline render,
    loading and every other thread keep designing at the block, the same on
    every run. */
class FilterDesignScope
{
public:
    explicit FilterDesignScope (KVBuildWorker& worker) : outer (current()) { current() = &worker; }
    ~FilterDesignScope() { current() = outer; }
    FilterDesignScope (const FilterDesignScope&) = delete;
    FilterDesignScope& operator= (const FilterDesignScope&) = delete;

    /** The worker of the innermost scope on this thread, or null. */
    static KVBuildWorker* designWorker() { return current(); }

private:
    static KVBuildWorker*& current()
    {
        thread_local KVBuildWorker* worker = nullptr;
        return worker;
    }

    KVBuildWorker* outer;
};
