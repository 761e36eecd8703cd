/*
 * Runs a multi-band equaliser whose parameters change on one thread while another filters audio.
 * An edit holds EditLock, builds or queues what it needs and describes the transition in a record;
 * process tries the mutex at the start of a block, copies the outcome into its own view and
 * filters from that view until the next take. Releasing the lock raises publishedSeq and taking
 * sets takenSeq, so both sides can tell whether the view is current. The end of a fade goes back
 * through takeChanges, after which collectFinished can delete what was replaced.
 */
#include "fx/KVEQV1.h"
#include "fx/EQParamsRange.h"

#include <cmath>
#include <iostream>
#include <mutex>

//==============================================================================
// Hand-over records. Only the parameter side creates and deletes them, with
// the EQ mutex held; once the audio thread has taken one, only the audio
// thread writes its running fields.

struct KVEQV1::Record
{
    // Virtual because retired records of the different kinds are owned and deleted through a
    // pointer to Record.
    virtual ~Record() = default;
    bool finished = false;                         // audio thread: ran to its end, now steady
};

// Moves the sound from oldSet to newSet: both run side by side, first unheard for the warm-up,
// then through the crossfade. Used by states 1 to 5.
struct KVEQV1::FilterSwitching : Record
{
    int band = -1;
    // These two do the work and own nothing. They point into ownedNew and ownedOld, or to a filter
    // or chain the EQ holds, which must then outlive the record.
    SwitchableFilter* newSet = nullptr;
    SwitchableFilter* oldSet = nullptr;
    // Counts the samples the new set has processed before the crossfade may start.
    int warmUpPosition = 0;                        // -1 once the warm-up is over
    std::unique_ptr<SwitchableFilter> ownedNew, ownedOld;
    std::vector<RBJFilter*> oldList;               // what an owned old chain runs
};

// Fades from the unfiltered signal to the filtered one. A non-null single takes precedence over
// list.
struct KVEQV1::FilterFadeIn : Record
{
    const std::vector<RBJFilter*>* list = nullptr;
    RBJFilter* single = nullptr;
};

// Takes one band out of the chain; position is that band's index in list, not its band number.
struct KVEQV1::FilterFadeOut : Record
{
    int position = 0;
    std::vector<RBJFilter*> list;                  // the working filters before the band left
};

namespace
{
/** A one-filter "set" for a switch between two single filters. */
class SingleFilterSet : public SwitchableFilter
{
public:
    // The filter is borrowed, so whoever builds the set keeps it alive for as long as the record
    // can run.
    explicit SingleFilterSet (SwitchableFilter* f) : filter (f) {}
    void process (int n, float* const* channels) override { filter->process (n, channels); }
    void processMono (int n, float* samples) override { filter->processMono (n, samples); }

private:
    SwitchableFilter* filter;
};
} // namespace

//==============================================================================
KVEQV1::KVEQV1()
{
    // Band 0 starts switched on at 1000 Hz and the others start off. The values have to be in
    // place before setSampleRate, whose init call designs the filters from them.
    for (int b = 0; b < numBands; ++b)
    {
        frequency[(size_t) b] = b == 0 ? 1000.0f : 20.0f;
        gain[(size_t) b] = 0.0f;
        q[(size_t) b] = 1.0f;
        order[(size_t) b] = 2;
        type[(size_t) b] = 2;
        enabled[(size_t) b] = activated[(size_t) b] = b == 0;
    }
    workingFilters.reserve (numBands);
    workingBands.reserve (numBands);
    // Reserved up front so that takeView can fill the lists on the audio thread without
    // allocating; neither can exceed numBands entries.
    view.working.reserve (numBands);
    view.bands.reserve (numBands);
    bufferA.assign ((size_t) recordBufferSize, 0.0f);
    bufferB.assign ((size_t) recordBufferSize, 0.0f);
    setSampleRate (44100.0f);
    // Set last: until then setParam just stores values and builds nothing.
    initialized = true;
}

KVEQV1::~KVEQV1() = default;

//==============================================================================
/** The parameter side's hold of the EQ mutex. Leaving the outermost hold
    publishes the edit: the audio thread takes it at its next block start.
    What the edit logs is written once the mutex is free, so that the audio
    thread, which only tries the mutex, finds it held as briefly as possible. */
class KVEQV1::EditLock
{
public:
    explicit EditLock (KVEQV1& owner) : eq (owner)
    {
        eq.eqMutex.lock();
        // The mutex is recursive and holds can nest, so the depth decides which hold is the
        // outermost. The owner's thread id lets log recognise lines written during the edit.
        if (eq.editDepth++ == 0)
            eq.editOwner = juce::Thread::getCurrentThreadId();
    }

    ~EditLock()
    {
        juce::StringArray lines;
        if (--eq.editDepth == 0)
        {
            // Raised while the mutex is still held, so the audio thread sees either the whole edit
            // with its new number or none of it.
            ++eq.publishedSeq;
            eq.editOwner = nullptr;
            // The lines are moved out under the mutex, because another edit may start filling
            // heldLog as soon as it is free.
            lines.swapWith (eq.heldLog);
        }
        eq.eqMutex.unlock();
        for (const auto& line : lines)
            std::cerr << line << std::endl;
    }

private:
    KVEQV1& eq;
};

// Keeps the line for the end of the edit when the calling thread holds an EditLock, and otherwise
// prints it at once. The thread that owns the edit is the one that may touch heldLog.
void KVEQV1::log (const juce::String& line)
{
    if (editOwner.load() == juce::Thread::getCurrentThreadId())
    {
        heldLog.add (line);
        return;
    }
    std::cerr << line << std::endl;
}

// Reports a finished switch and frees retired objects, but just when the state is 0 and the audio
// thread has taken the latest edit. In state 0 processView reads no record, and a current view
// points to no retired filter. Edits that replace objects call this first, before they retire
// more, so that the lists do not grow without end.
void KVEQV1::collectFinished()
{
    if (switchFinished.exchange (false))
        log ("switching finished, fst:" + juce::String (switchingState.load())
             + (finishedChannels.load() == 1 ? " in Mono mode" : " in Stereo mode"));
    // The audio thread may still run what it took before the latest edit.
    if (switchingState.load() != 0 || takenSeq.load() != publishedSeq)
        return;
    switchingRecord.reset();
    fadeInRecord.reset();
    fadeOutRecord.reset();
    retiredFilter.reset();
    retiredFilters.clear();
    retiredRecords.clear();
}

// Parks a replaced filter instead of deleting it, since the audio thread's view may still hold its
// address. Null is ignored, so callers can pass an empty slot.
void KVEQV1::retire (std::unique_ptr<RBJFilter> filter)
{
    if (filter != nullptr)
        retiredFilters.push_back (std::move (filter));
}

void KVEQV1::retireRecord (std::unique_ptr<Record> record)
{
    if (record != nullptr)
        retiredRecords.push_back (std::move (record));
}

void KVEQV1::retireChain (std::unique_ptr<SwitchableFilters> chain)
{
    if (chain != nullptr)
        retiredFilters.push_back (std::move (chain));
}

// Installs a switching record and its state. State 1 swaps one band's filter, 2 goes from the
// working filters to solo, 3 from solo to the working filters or none, 4 from solo to solo, and 5
// from the working filters to a rebuilt set or none. The record must be filled in beforehand, as
// the caller gives it up here.
void KVEQV1::replaceSwitching (std::unique_ptr<FilterSwitching> record, int state)
{
    retireRecord (std::move (switchingRecord));
    switchingRecord = std::move (record);
    // Stamps the record with the number its edit will be published under: while publishedSeq is 7
    // the stamp is 8. takeChanges compares stamps to tell whether a finished record is still the
    // current one.
    recordSeq = publishedSeq + 1;
    switchingState.exchange (state);
}

// A filter counts as running unless it was created after the audio thread's last take, because
// takeView empties newFilters. Filters not yet taken can be changed directly; running ones need a
// pending design or reset.
bool KVEQV1::isRunning (const RBJFilter* filter) const
{
    return std::find (newFilters.begin(), newFilters.end(), filter) == newFilters.end();
}

// Keeps one entry per filter, so repeated edits before the next take overwrite each other and the
// last one wins. A new entry starts blank, and the caller has to fill in its fields.
KVEQV1::PendingDesign& KVEQV1::pendingFor (RBJFilter* filter)
{
    for (auto& p : pendingDesigns)
        if (p.target == filter)
            return p;
    pendingDesigns.push_back ({});
    pendingDesigns.back().target = filter;
    return pendingDesigns.back();
}

const KVEQV1::PendingDesign* KVEQV1::findPending (const RBJFilter* filter) const
{
    for (const auto& p : pendingDesigns)
        if (p.target == filter)
            return &p;
    return nullptr;
}

namespace
{
/** An empty Butterworth filter of the same kind as f, or null. */
std::unique_ptr<MITFilter> sameKindAs (const RBJFilter& f)
{
    if (dynamic_cast<const LowPassFilter*> (&f) != nullptr)
        return std::make_unique<LowPassFilter>();
    if (dynamic_cast<const HighPassFilter*> (&f) != nullptr)
        return std::make_unique<HighPassFilter>();
    if (dynamic_cast<const BandPassFilter*> (&f) != nullptr)
        return std::make_unique<BandPassFilter>();
    return {};
}
} // namespace

// Builds a throwaway filter with the design still waiting for this one, so that a response can be
// computed from the newest settings without touching the running filter. Returns null when nothing
// is waiting. Callers hold the EQ mutex, which guards pendingDesigns.
std::unique_ptr<RBJFilter> KVEQV1::pendingDesignCopy (const RBJFilter* filter) const
{
    const auto* pending = filter != nullptr ? findPending (filter) : nullptr;
    if (pending == nullptr)
        return {};
    if (dynamic_cast<const EQBandFilter*> (filter) != nullptr)
    {
        auto copy = std::make_unique<EQBandFilter> (2);
        copy->prepare (pending->biquadType, sampleRate, pending->frequency, pending->q, pending->gainDb);
        return copy;
    }
    auto copy = sameKindAs (*filter);
    if (copy != nullptr)
        copy->getDesign()->setParams (pending->params);
    return copy;
}

// Clears a filter the audio thread has not taken at once, and queues the reset of a running one
// for takeView. A filter is queued once, however often it is asked for.
void KVEQV1::resetFilter (RBJFilter* filter)
{
    if (filter == nullptr)
        return;
    if (! isRunning (filter))
        filter->reset();
    else if (std::find (pendingResets.begin(), pendingResets.end(), filter) == pendingResets.end())
        pendingResets.push_back (filter);
}

// Changes one parameter of a low or high pass filter without rebuilding it. Filters of another
// kind, and parameters the design does not have, are ignored.
void KVEQV1::setButterworthParam (RBJFilter* filter, int paramId, double value)
{
    auto* mit = dynamic_cast<MITFilter*> (filter);
    if (mit == nullptr || mit->getDesign() == nullptr)
        return;
    const int index = mit->getDesign()->findParamIndex (paramId);
    if (index < 0)
        return;
    if (! isRunning (mit))
    {
        mit->setDesignParam (paramId, value);
        return;
    }
    const auto* earlier = findPending (mit);
    // Starts from the waiting parameters when there are some. If the frequency goes to 500 and
    // then Q to 2 before the next take, the second edit thus keeps the 500 instead of reading the
    // old frequency back from the running design.
    auto params = earlier != nullptr ? earlier->params : mit->getDesign()->getParams();
    params[index] = value;
    pendingFor (mit).params = params;
}

//==============================================================================
std::unique_ptr<RBJFilter> KVEQV1::createFilter (int band)
{
    const auto b = (size_t) band;
    // Type 4 gives a low pass and type 0 a high pass, the two kinds that use the order. Other
    // types become a biquad, with the type held within 1 to 3, so 7 would be built as 3.
    if (type[b] == 4 || type[b] == 0)
    {
        std::unique_ptr<LHPassFilter> f;
        if (type[b] == 4)
            f = std::make_unique<LowPassFilter>();
        else
            f = std::make_unique<HighPassFilter>();
        f->prepare (sampleRate, frequency[b], order[b], q[b]);
        newFilters.push_back (f.get());
        return f;
    }
    auto f = std::make_unique<EQBandFilter> (2);
    f->prepare ((RBJFilterType) juce::jlimit (1, 3, type[b]), sampleRate, frequency[b], q[b], gain[b]);
    newFilters.push_back (f.get());
    return f;
}

// Builds the filter that lets a single band's region be heard. Returns null for a type outside 0
// to 4; callers must cope with that, because a switch needs two real sets.
std::unique_ptr<RBJFilter> KVEQV1::createSoloFilter (int band)
{
    const auto b = (size_t) band;
    const float f = frequency[b];
    switch (type[b])
    {
        // A type 0 band is a high pass, so its solo is a low pass at the same frequency: it plays
        // what the band takes away. Type 4 is the mirror image.
        case 0:
        case 1:
        {
            auto lp = std::make_unique<LowPassFilter>();
            lp->prepare (sampleRate, f, 4, 1.0f);
            newFilters.push_back (lp.get());
            return lp;
        }
        case 3:
        case 4:
        {
            auto hp = std::make_unique<HighPassFilter>();
            hp->prepare (sampleRate, f, 4, 1.0f);
            newFilters.push_back (hp.get());
            return hp;
        }
        case 2:
        {
            // Finds band edges that lie f / q apart and have f as their geometric mean. For f 1000
            // and q 1, width is 1000, low about 618 and high 1000000 / 618, about 1618. The filter
            // then gets the centre 1118 and the width 1000. The 20000 cap can make the band
            // narrower at the top.
            const float width = f / q[b];
            const float low = (std::sqrt (4.0f * f * f + width * width) - width) / 2.0f;
            const float high = std::min (20000.0f, f * f / low);
            auto bp = std::make_unique<BandPassFilter>();
            bp->prepareBand (sampleRate, 4, (low + high) / 2.0f, high - low);
            newFilters.push_back (bp.get());
            return bp;
        }
        default:
            return {};
    }
}

// Follows a frequency or Q change in the solo filter without a switch. Does nothing unless the
// given band is the soloed one and has a solo filter.
void KVEQV1::updateSoloFilterParameters (int band)
{
    if (band != soloIndex || soloFilter == nullptr)
        return;
    // A solo filter the audio thread runs is re-designed on a copy of its
    // kind; the audio thread takes the copy's design.
    std::unique_ptr<MITFilter> copy;
    RBJFilter* target = soloFilter.get();
    // A filter not yet taken is designed in place. For a running one target moves to the copy, and
    // the copy's parameters are queued at the end.
    if (isRunning (target))
    {
        copy = sameKindAs (*target);
        if (copy == nullptr)
            return;
        target = copy.get();
    }
    const auto b = (size_t) band;
    const float f = frequency[b];
    if (auto* bp = dynamic_cast<BandPassFilter*> (target))
    {
        const float width = f / q[b];
        const float low = (std::sqrt (4.0f * f * f + width * width) - width) / 2.0f;
        const float high = std::min (20000.0f, f * f / low);
        bp->prepareBand (sampleRate, 6, (low + high) / 2.0f, high - low);
    }
    else if (auto* lh = dynamic_cast<LHPassFilter*> (target))
    {
        lh->prepare (sampleRate, f, 6, 1.0f);
    }
    if (copy != nullptr)
        pendingFor (soloFilter.get()).params = copy->getDesign()->getParams();
}

// Rebuilds the list of bands that are activated, enabled and have a filter, in ascending order.
// The two vectors run in parallel: with bands 0 and 3 on, workingBands is {0, 3} and index 1 of
// both means band 3. It stores plain pointers, so it must run again after a slot's filter is
// replaced.
void KVEQV1::doUpdateWorkingFiltersList_()
{
    workingFilters.clear();
    workingBands.clear();
    for (int b = 0; b < numBands; ++b)
        if (activated[(size_t) b] && enabled[(size_t) b] && bandFilters[(size_t) b] != nullptr)
        {
            workingFilters.push_back (bandFilters[(size_t) b].get());
            workingBands.push_back (b);
        }
}

// Replaces a band's filter with one built from the current settings and fades from the old to the
// new. The caller refreshes the working list afterwards, within the same edit.
void KVEQV1::updateFilter (int band)
{
    auto fresh = createFilter (band);
    auto& slot = bandFilters[(size_t) band];
    if (soloIndex >= 0)
    {
        retire (std::move (slot));   // not heard while soloed, but a running record may still read it
        slot = std::move (fresh);
        return;
    }
    // retiredFilter holds the filter that the latest switch fades from. An earlier one may still
    // be in use by the record being replaced, so it moves to the list instead of being overwritten
    // and deleted.
    if (retiredFilter != nullptr)
        retire (std::move (retiredFilter));
    retiredFilter = std::move (slot);
    slot = std::move (fresh);

    auto record = std::make_unique<FilterSwitching>();
    record->band = band;
    record->ownedNew = std::make_unique<SingleFilterSet> (slot.get());
    record->ownedOld = std::make_unique<SingleFilterSet> (retiredFilter.get());
    record->newSet = record->ownedNew.get();
    record->oldSet = record->ownedOld.get();
    replaceSwitching (std::move (record), 1);
    log ("updateFilter, fst:" + juce::String (switchingState.load()));
}

// Rebuilds the solo filter after its band changed kind, and crossfades from the old one. Without
// an old filter there is nothing to fade from, and the new one is simply put in place.
void KVEQV1::updateSoloFilter (int band)
{
    if (band != soloIndex)
        return;
    auto fresh = createSoloFilter (band);
    if (soloFilter == nullptr)
    {
        soloFilter = std::move (fresh);
        return;
    }
    if (retiredFilter != nullptr)
        retire (std::move (retiredFilter));
    retiredFilter = std::move (soloFilter);
    soloFilter = std::move (fresh);
    auto record = std::make_unique<FilterSwitching>();
    record->newSet = soloFilter.get();
    record->oldSet = retiredFilter.get();
    // runSwitching dereferences both sets, so a set over emptyList takes the place of a missing
    // solo filter.
    if (record->newSet == nullptr)
    {
        record->ownedNew = std::make_unique<SwitchableFilters> (&emptyList);
        record->newSet = record->ownedNew.get();
    }
    replaceSwitching (std::move (record), 4);
    log ("updateSolo, fst:" + juce::String (switchingState.load()));
}

//==============================================================================
void KVEQV1::setSampleRate (float rate)
{
    if (rate == sampleRate)
        return;
    sampleRate = rate;
    log ("set EQ sample rate:" + juce::String (rate));
    setHistorySampleRate (rate);
    crossFade.setSampleRate (rate);
    init();
    sendChangeMessage();
}

// Rebuilds the filters of all bands, leaves solo, and fades from what was heard to the new working
// filters.
void KVEQV1::init()
{
    const EditLock lock (*this);
    collectFinished();

    // What was heard fades out: the working filters, or the solo filter.
    auto record = std::make_unique<FilterSwitching>();
    const bool wasSoloed = soloIndex >= 0;
    for (auto& slot : bandFilters)
    {
        // The outgoing filters are noted in the record's own list, because view.working will
        // already hold the new ones when the audio thread runs this record.
        const bool working = std::find (workingFilters.begin(), workingFilters.end(), slot.get()) != workingFilters.end();
        if (working && ! wasSoloed)
            record->oldList.push_back (slot.get());
        retire (std::move (slot));   // kept until no record can read it
    }
    if (wasSoloed)
    {
        soloIndex = -1;
        if (soloFilter != nullptr)
            record->oldList.push_back (soloFilter.get());
        retire (std::move (soloFilter));
    }

    for (int b = 0; b < numBands; ++b)
        bandFilters[(size_t) b] = createFilter (b);
    doUpdateWorkingFiltersList_();

    // The new chain reads view.working, which takeView fills in the same take that delivers the
    // record. The old chain points into the record; the record lives on the heap, so moving its
    // unique_ptr leaves that address valid.
    record->ownedNew = std::make_unique<SwitchableFilters> (&view.working);
    record->ownedOld = std::make_unique<SwitchableFilters> (&record->oldList);
    record->newSet = record->ownedNew.get();
    record->oldSet = record->ownedOld.get();
    replaceSwitching (std::move (record), wasSoloed ? 3 : 5);
    log ("init, fst:" + juce::String (switchingState.load()));
}

// isOn changes before the fade is set up, since takeChanges reads it to decide whether a finished
// fade means off.
void KVEQV1::setOn (bool on)
{
    if (on == isOn.load())
        return;
    isOn = on;
    if (on)
        fadeInWorkingInstances();
    else
        startFadeOut();
}

// Fades from the solo filter, or else from the working filters, to an empty chain. The filters
// themselves stay in place for a later fade-in.
void KVEQV1::startFadeOut()
{
    const EditLock lock (*this);
    collectFinished();
    auto record = std::make_unique<FilterSwitching>();
    record->ownedNew = std::make_unique<SwitchableFilters> (&emptyList);
    record->newSet = record->ownedNew.get();
    if (soloIndex < 0 || soloFilter == nullptr)
    {
        record->ownedOld = std::make_unique<SwitchableFilters> (&view.working);
        record->oldSet = record->ownedOld.get();
        replaceSwitching (std::move (record), 5);
        log ("fadeout, fst:5, from working filters to none");
    }
    else
    {
        record->oldSet = soloFilter.get();
        replaceSwitching (std::move (record), 3);
        log ("fadeout, fst:3, from solo filter to none");
    }
    // Marks this record's end as the end of a fade to off; takeChanges clears the flag when it
    // reports the record.
    fadingOut = true;
}

// Fades the filters in from the dry signal. They are reset first, as they would otherwise resume
// with the state of the audio they last processed.
void KVEQV1::fadeInWorkingInstances()
{
    const EditLock lock (*this);
    collectFinished();
    for (auto* f : workingFilters)
        resetFilter (f);
    auto record = std::make_unique<FilterFadeIn>();
    if (soloIndex >= 0 && soloFilter != nullptr)
    {
        resetFilter (soloFilter.get());
        record->single = soloFilter.get();
    }
    else
    {
        record->list = &view.working;
    }
    // Fade-in and fade-out records have no warm-up that rewinds the crossfade, so takeView has to
    // do it when it delivers them.
    pendingCrossfadeRestart = true;
    retireRecord (std::move (fadeInRecord));
    fadeInRecord = std::move (record);
    recordSeq = publishedSeq + 1;
    switchingState.exchange (7);
}

// Fades one band out of the working chain. The caller must already have cleared one of the band's
// flags, or the rebuilt list would contain it again.
void KVEQV1::fadeOutWorkingInstance (int band)
{
    const EditLock lock (*this);
    collectFinished();
    auto record = std::make_unique<FilterFadeOut>();
    // Copied before the list is rebuilt, because the fade needs the leaving band among its
    // neighbours. With bands 0, 3 and 5 working, band 3 has position 1.
    record->list = workingFilters;
    const auto found = std::find (workingBands.begin(), workingBands.end(), band);
    if (found == workingBands.end())
        return;
    record->position = (int) (found - workingBands.begin());
    doUpdateWorkingFiltersList_();
    pendingCrossfadeRestart = true;
    retireRecord (std::move (fadeOutRecord));
    fadeOutRecord = std::move (record);
    recordSeq = publishedSeq + 1;
    switchingState.exchange (6);
    log ("fadeout, fst:6");
}

// Enters, changes or leaves solo; a negative band leaves it. An index of numBands or more changes
// nothing.
void KVEQV1::setSoloInstanceIndex (int band)
{
    if (band == soloIndex)
        return;
    const EditLock lock (*this);
    collectFinished();
    if (band < 0)
    {
        soloIndex = -1;
        // When the soloed band had no solo filter, there is nothing to fade from, and the next
        // take returns to the working filters directly.
        if (soloFilter == nullptr)
            return;
        retireChain (std::move (workingSetChain));
        workingSetChain = std::make_unique<SwitchableFilters> (&view.working);
        auto record = std::make_unique<FilterSwitching>();
        record->newSet = workingSetChain.get();
        // soloFilter keeps its slot after solo ends, because this record still reads it. It is
        // retired the next time solo is entered, or by init.
        record->oldSet = soloFilter.get();
        replaceSwitching (std::move (record), 3);
        log ("set solo index:-1fst:3, switching from solo filter to working filters");
        return;
    }
    if (band >= numBands)
        return;

    auto record = std::make_unique<FilterSwitching>();
    juce::String line;
    if (soloIndex < 0)
    {
        // A fresh chain is made for each switch; the previous one may still belong to a running
        // record, so it is retired and not deleted.
        retireChain (std::move (workingSetChain));
        workingSetChain = std::make_unique<SwitchableFilters> (&view.working);
        retire (std::move (soloFilter));
        soloFilter = createSoloFilter (band);
        record->oldSet = workingSetChain.get();
        record->newSet = soloFilter.get();
        line = ", switching from working filters to solo filter";
        soloIndex = band;
        if (record->newSet == nullptr)
        {
            record->ownedNew = std::make_unique<SwitchableFilters> (&emptyList);
            record->newSet = record->ownedNew.get();
        }
        replaceSwitching (std::move (record), 2);
    }
    else
    {
        if (retiredFilter != nullptr)
            retire (std::move (retiredFilter));
        retiredFilter = std::move (soloFilter);
        soloFilter = createSoloFilter (band);
        record->oldSet = retiredFilter.get();
        record->newSet = soloFilter.get();
        line = ", switching from solo filter to solo filter";
        soloIndex = band;
        // Either side can be null here, since a type without a solo filter may have been soloed
        // before or may be soloed now.
        if (record->oldSet == nullptr)
        {
            record->ownedOld = std::make_unique<SwitchableFilters> (&emptyList);
            record->oldSet = record->ownedOld.get();
        }
        if (record->newSet == nullptr)
        {
            record->ownedNew = std::make_unique<SwitchableFilters> (&emptyList);
            record->newSet = record->ownedNew.get();
        }
        replaceSwitching (std::move (record), 4);
    }
    log ("set solo index:" + juce::String (band) + "fst:" + juce::String (switchingState.load()) + line);
}

// Brings a band's biquad up to date with the stored values, directly or through a pending design.
// Low and high pass bands fail the cast and are left alone.
void KVEQV1::prepareBiquad (int band)
{
    auto* biquad = dynamic_cast<EQBandFilter*> (bandFilters[(size_t) band].get());
    if (biquad == nullptr)
        return;
    const auto b = (size_t) band;
    if (! isRunning (biquad))
    {
        biquad->prepare ((RBJFilterType) type[b], sampleRate, frequency[b], q[b], gain[b]);
        return;
    }
    auto& pending = pendingFor (biquad);
    pending.biquadType = (RBJFilterType) type[b];
    pending.frequency = frequency[b];
    pending.q = q[b];
    pending.gainDb = gain[b];
}

// Stores a parameter and applies it in the cheapest way: type and order need a new filter and a
// switch, while frequency, Q and gain redesign the existing one. Non-finite values are turned away
// at the start, because NaN would pass the difference tests below.
void KVEQV1::setParam (int band, KVEQParamType kind, float value)
{
    if (band < 0 || band >= numBands || ! std::isfinite (value))
        return;
    const auto b = (size_t) band;
    const bool lowOrHighCut = type[b] == 0 || type[b] == 4;
    const juce::String suffix = " for instance:" + juce::String (band)
                                + (initialized ? " initialized" : " not initialized");

    switch (kind)
    {
        case eqType:
        {
            // The value is cut to an integer, so 3.9 counts as type 3 and does nothing if the band
            // already has that type.
            if ((int) value == type[b])
                return;
            type[b] = (int) value;
            log ("set filter type:" + juce::String ((int) value) + suffix);
            if (! initialized)
                return;
            // The order matters: updateFilter fills the slot, updateSoloFilter rebuilds the solo
            // filter if this band is soloed, and the working list is then read from the new slot.
            const EditLock lock (*this);
            collectFinished();
            updateFilter (band);
            updateSoloFilter (band);
            doUpdateWorkingFiltersList_();
            return;
        }
        case eqQ:
        {
            // The comparison is with the last stored value, so small steps are not lost for good:
            // from 1.00, a move to 1.005 is dropped, but a following 1.02 differs by 0.02 and goes
            // through.
            if (std::abs (value - q[b]) <= 0.01f)
                return;
            q[b] = value;
            log ("set filter Q:" + juce::String (value) + suffix);
            if (! initialized)
                return;
            const EditLock lock (*this);
            if (lowOrHighCut)
            {
                setButterworthParam (bandFilters[b].get(), Dsp::idQ, value);
                return;
            }
            prepareBiquad (band);
            // Of the solo filters, just the band pass of type 2 depends on Q.
            if (type[b] == 2)
                updateSoloFilterParameters (band);
            return;
        }
        case eqGain:
        {
            if (std::abs (value - gain[b]) <= 0.01f)
                return;
            gain[b] = value;
            log ("set filter gain:" + juce::String (value) + suffix);
            // Low and high pass bands have no gain. The value is kept all the same and takes
            // effect if the type changes later.
            if (! initialized || lowOrHighCut)
                return;
            const EditLock lock (*this);
            prepareBiquad (band);
            return;
        }
        case eqOrder:
        {
            if ((int) value == order[b])
                return;
            order[b] = (int) value;
            log ("set filter order:" + juce::String ((int) value) + suffix);
            // Biquads ignore the order, so for them it is stored for a later change of type.
            if (! initialized || ! lowOrHighCut)
                return;
            const EditLock lock (*this);
            collectFinished();
            updateFilter (band);
            doUpdateWorkingFiltersList_();
            return;
        }
        case eqFrequency:
        {
            // Clamped before the comparison: 5 becomes 20, and sending it again changes nothing.
            const float f = juce::jlimit (20.0f, 20000.0f, value);
            if (std::abs (f - frequency[b]) <= 0.1f)
                return;
            frequency[b] = f;
            log ("set filter frequency:" + juce::String (f) + suffix);
            if (! initialized)
                return;
            const EditLock lock (*this);
            if (lowOrHighCut)
                setButterworthParam (bandFilters[b].get(), Dsp::idFrequency, f);
            else
            {
                prepareBiquad (band);
            }
            updateSoloFilterParameters (band);
            return;
        }
        case eqActivated:
        case eqEnabled:
        {
            const bool on = value > 0.5f;
            auto& flag = kind == eqActivated ? activated[b] : enabled[b];
            const bool other = kind == eqActivated ? enabled[b] : activated[b];
            if (on == flag)
                return;
            flag = on;
            log (juce::String (kind == eqActivated ? "set filter activated:" : "set filter enabled:")
                 + juce::String ((int) on) + suffix);
            // A band is heard when both flags are set. With the other one off it stays out of the
            // working list either way, so storing the flag is enough.
            if (! initialized || ! other)
                return;
            if (! on)
            {
                // The band leaves the working list in an edit of its own before solo ends, so that
                // the fade out of solo arrives at a chain without it.
                if (band == soloIndex)
                {
                    {
                        const EditLock lock (*this);
                        doUpdateWorkingFiltersList_();
                    }
                    setSoloInstanceIndex (-1);
                }
                else
                {
                    fadeOutWorkingInstance (band);
                }
                return;
            }
            const EditLock lock (*this);
            collectFinished();
            if (kind == eqActivated)
            {
                // The old filter may still be read by a band fade-out: retire it.
                retire (std::move (bandFilters[b]));
                // Activating builds a new filter from the stored values, while enabling keeps the
                // existing one and clears its state.
                bandFilters[b] = createFilter (band);
                updateSoloFilter (band);
            }
            else
            {
                resetFilter (bandFilters[b].get());
            }
            doUpdateWorkingFiltersList_();
            return;
        }
    }
}

// Converts decibels to a linear factor: 0 gives 1, 6 gives about 1.995, and -100 or less gives 0,
// which is silence.
void KVEQV1::setMakeupDb (float db)
{
    makeupDb = db;
    makeupGain = db > -100.0f ? std::pow (10.0f, db / 20.0f) : 0.0f;
}

// Fills out with angular frequencies in radians per sample, evenly spaced in log10 between the
// range limits. At a rate of 44100, 1000 Hz becomes about 0.1425. A count of 1 gives the lowest
// frequency, a count of 0 or less an empty vector; a rate that is not positive leaves the values
// as resize left them.
void KVEQV1::calculateAngularFreqsInLog10 (int count, std::vector<float>& out) const
{
    out.resize ((size_t) std::max (0, count));
    if (count <= 0 || sampleRate <= 0.0f)
        return;
    const float step = count > 1 ? (EQParamsRange::maxFreqInLog10 - EQParamsRange::minFreqInLog10) / (float) (count - 1) : 0.0f;
    float e = EQParamsRange::minFreqInLog10;
    for (int k = 0; k < count; ++k, e += step)
        out[(size_t) k] = std::pow (10.0f, e) * (1.0f / sampleRate) * 6.2831855f;
}

// Takes the mutex without an EditLock, because reading a response is no edit and must not publish
// one. A missing band gives a flat 0 dB.
void KVEQV1::getBandResponse (int band, const std::vector<float>& angularFreqs, std::vector<float>& db)
{
    const std::lock_guard<FxRecursiveMutex> lock (eqMutex);
    if (band < 0 || band >= numBands || bandFilters[(size_t) band] == nullptr)
    {
        db.assign (angularFreqs.size(), 0.0f);
        return;
    }
    const RBJFilter* filter = bandFilters[(size_t) band].get();
    const auto waiting = pendingDesignCopy (filter);
    (waiting != nullptr ? waiting.get() : filter)->calculateMagnitudeResponse (angularFreqs, db);
}

// The single-frequency counterpart of getBandResponse, as a linear factor, so a missing band gives
// 1.
float KVEQV1::getBandMagnitude (int band, float angularFreq)
{
    const std::lock_guard<FxRecursiveMutex> lock (eqMutex);
    if (band < 0 || band >= numBands || bandFilters[(size_t) band] == nullptr)
        return 1.0f;
    const RBJFilter* filter = bandFilters[(size_t) band].get();
    const auto waiting = pendingDesignCopy (filter);
    return (waiting != nullptr ? waiting.get() : filter)->magnitudeResponse (angularFreq);
}

//==============================================================================
bool KVEQV1::takeChanges()
{
    bool fadeEnded = false;
    if (view.recordFinished)
    {
        // Reported only when the parameter side still holds that record: a
        // newer one replaced it otherwise, as if it had come first.
        const int state = switchingState.load();
        // Stamp and state both have to match. If a newer record has arrived, its state must
        // survive, and takeView delivers it.
        if (recordSeq == view.recordSeq && state == view.state)
        {
            if (state <= 6)
                fadeEnded = fadingOut.exchange (false);
            if (state <= 5)
            {
                finishedChannels = view.finishedChannels;
                switchFinished = true;
            }
            switchingState.exchange (0);
        }
        view.recordFinished = false;
        // Taken even when no edit is waiting, so that the view moves from the finished record to
        // state 0.
        takeView();
    }
    else if (takenSeq.load() != publishedSeq)
    {
        takeView();
    }
    return fadeEnded && ! isOn.load();
}

// Copies the parameter side's state into the view, with the mutex held. Designs and resets are
// applied here, between blocks, because this is the thread that runs the filters.
void KVEQV1::takeView()
{
    for (const auto& p : pendingDesigns)
    {
        if (auto* biquad = dynamic_cast<EQBandFilter*> (p.target))
            biquad->prepare (p.biquadType, sampleRate, p.frequency, p.q, p.gainDb);
        else if (auto* mit = dynamic_cast<MITFilter*> (p.target))
            mit->getDesign()->setParams (p.params);
    }
    pendingDesigns.clear();
    for (auto* f : pendingResets)
        f->reset();
    pendingResets.clear();
    if (pendingCrossfadeRestart)
        crossFade.position = 0;
    pendingCrossfadeRestart = false;

    view.state = switchingState.load();
    view.recordSeq = recordSeq;
    view.switching = switchingRecord.get();
    view.fadeIn = fadeInRecord.get();
    view.fadeOut = fadeOutRecord.get();
    view.working.assign (workingFilters.begin(), workingFilters.end());
    view.bands.assign (workingBands.begin(), workingBands.end());
    view.soloIndex = soloIndex;
    view.soloFilter = soloFilter.get();
    // From here on the filters may be running, so later edits have to go through the pending
    // lists.
    newFilters.clear();
    takenSeq = publishedSeq;
}

// Mixes from sample from to the end of the part. Nothing is copied back afterwards, so the callers
// rely on the result being in outgoing, which is the block's own signal. Its position carries over
// from block to block.
void KVEQV1::crossfade (float* const* incoming, float* const* outgoing, int channels, int from, int n)
{
    const int count = n - from;
    if (count <= 0)
        return;
    if (channels == 2)
    {
        float* in[2] = { incoming[0] + from, incoming[1] + from };
        float* out[2] = { outgoing[0] + from, outgoing[1] + from };
        crossFade.process (count, in, out);
        return;
    }
    float* in[1] = { incoming[0] + from };
    float* out[1] = { outgoing[0] + from };
    juce::dsp::AudioBlock<float> inBlock (in, 1, (size_t) count);
    juce::dsp::AudioBlock<float> outBlock (out, 1, (size_t) count);
    crossFade.processMono (inBlock, outBlock, count);
}

namespace
{
void runFilter (SwitchableFilter& f, int n, float* const* signal, int channels)
{
    if (channels == 2)
        f.process (n, signal);
    else
        f.processMono (n, signal[0]);
}
} // namespace

// Runs one part of a switch and returns true in the part where the crossfade ends. The block must
// fit the record buffers, which process ensures by splitting.
bool KVEQV1::runSwitching (juce::dsp::AudioBlock<float>& block, int n, int channels)
{
    auto& r = *view.switching;
    float* signal[2] = { block.getChannelPointer (0), channels == 2 ? block.getChannelPointer (1) : nullptr };
    if (r.finished)
    {
        runFilter (*r.newSet, n, signal, channels);   // the switch is over: the new set alone
        return false;
    }
    // The new set works on a copy, so both sets get the same input and keep their own filter state
    // going.
    float* buffers[2] = { bufferA.data(), bufferB.data() };
    for (int c = 0; c < channels; ++c)
        std::copy (signal[c], signal[c] + n, buffers[c]);
    runFilter (*r.newSet, n, buffers, channels);
    runFilter (*r.oldSet, n, signal, channels);

    int from = 0;
    if (r.warmUpPosition >= 0)
    {
        crossFade.position = 0;
        // While the warm-up lasts, the old set alone is heard. With a warmUpLength of 1000 and
        // parts of 480, the position goes to 480 and 960; in the third part 40 samples remain, so
        // the crossfade begins at sample 40.
        if (n < warmUpLength - r.warmUpPosition)
        {
            r.warmUpPosition += n;
            return false;
        }
        from = warmUpLength - r.warmUpPosition;
        r.warmUpPosition = -1;
    }
    crossfade (buffers, signal, channels, from, n);
    // A negative position marks the end of the crossfade. When the warm-up ends exactly with the
    // part, from equals n, nothing was mixed and the record goes on.
    r.finished = from < n && crossFade.position < 0;
    return r.finished;
}

bool KVEQV1::runFadeOut (juce::dsp::AudioBlock<float>& block, int n, int channels)
{
    auto& r = *view.fadeOut;
    float* signal[2] = { block.getChannelPointer (0), channels == 2 ? block.getChannelPointer (1) : nullptr };
    // The leaving band runs last, whatever its place in the list, so the signal before it is the
    // finished result without the band. The fade then goes from the signal with the band to that
    // copy.
    for (int i = 0; i < (int) r.list.size(); ++i)
        if (i != r.position)
            runFilter (*r.list[(size_t) i], n, signal, channels);
    // The end may not be reported yet if the mutex was busy. Until then the remaining filters run
    // on without the band.
    if (r.finished)
        return false;   // the band has left
    float* buffers[2] = { bufferA.data(), bufferB.data() };
    for (int c = 0; c < channels; ++c)
        std::copy (signal[c], signal[c] + n, buffers[c]);
    runFilter (*r.list[(size_t) r.position], n, signal, channels);
    crossfade (buffers, signal, channels, 0, n);
    r.finished = crossFade.position < 0;
    return r.finished;
}

// Filters a copy and fades to it from the untouched signal. Once finished, the filters work on the
// signal itself until the view returns to state 0.
bool KVEQV1::runFadeIn (juce::dsp::AudioBlock<float>& block, int n, int channels)
{
    auto& r = *view.fadeIn;
    float* signal[2] = { block.getChannelPointer (0), channels == 2 ? block.getChannelPointer (1) : nullptr };
    auto runAll = [&] (float* const* data)
    {
        if (r.single != nullptr)
            runFilter (*r.single, n, data, channels);
        else if (r.list != nullptr)
            for (auto* f : *r.list)
                runFilter (*f, n, data, channels);
    };
    if (r.finished)
    {
        runAll (signal);
        return false;
    }
    float* buffers[2] = { bufferA.data(), bufferB.data() };
    for (int c = 0; c < channels; ++c)
        std::copy (signal[c], signal[c] + n, buffers[c]);
    runAll (buffers);
    crossfade (buffers, signal, channels, 0, n);
    r.finished = crossFade.position < 0;
    return r.finished;
}

// Sends one part through whatever the view's state calls for: steady filtering in state 0,
// otherwise the matching record.
void KVEQV1::processView (juce::dsp::AudioBlock<float>& part, int n, int channels)
{
    float* signal[2] = { part.getChannelPointer (0), channels == 2 ? part.getChannelPointer (1) : nullptr };
    bool finished = false;
    const int state = view.state;
    if (state == 0)
    {
        if (view.soloIndex >= 0 && view.soloFilter != nullptr)
            runFilter (*view.soloFilter, n, signal, channels);
        else
            for (auto* f : view.working)
                runFilter (*f, n, signal, channels);
    }
    else if (state >= 1 && state <= 5 && view.switching != nullptr)
    {
        // For a band switch the other working bands run first, and the record then adds this band
        // with its old and new filter. The remaining switching states replace the whole chain.
        if (state == 1)
            for (size_t i = 0; i < view.working.size(); ++i)
                if (view.bands[i] != view.switching->band)
                    runFilter (*view.working[i], n, signal, channels);
        finished = runSwitching (part, n, channels);
    }
    else if (state == 6 && view.fadeOut != nullptr)
    {
        finished = runFadeOut (part, n, channels);
    }
    else if (state == 7 && view.fadeIn != nullptr)
    {
        finished = runFadeIn (part, n, channels);
    }
    // Set and not cleared here: later parts of the same block return false, and the flag must last
    // until takeChanges reports it.
    if (finished)
    {
        view.recordFinished = true;
        view.finishedChannels = channels;
    }
}

// Filters the block in place. The history is fed before and after, even when the EQ is bypassed;
// at most the first two channels are filtered.
void KVEQV1::process (juce::dsp::AudioBlock<float>& block)
{
    if (analysisOn.load())
        updateHistory (block, true);

    const int channels = (int) std::min<size_t> (2, block.getNumChannels());
    const int total = (int) block.getNumSamples();
    if (channels > 0 && total > 0)
    {
        // A build in progress holds the mutex: the view taken before runs on.
        bool bypass = false;
        {
            // Tried and not waited for, so an edit cannot stall the audio. The old view stays
            // usable because nothing it runs is freed before a newer one has been taken.
            std::unique_lock<FxRecursiveMutex> lock (eqMutex, std::try_to_lock);
            if (lock.owns_lock())
                bypass = takeChanges();
        }
        if (! bypass)
        {
            // Parts are no longer than the record buffers: if these held 512 samples, a block of
            // 1200 would run as 512, 512 and 176.
            for (int start = 0; start < total; start += recordBufferSize)
            {
                const int n = std::min (recordBufferSize, total - start);
                auto part = block.getSubBlock ((size_t) start, (size_t) n);
                processView (part, n, channels);
            }

            // Read once, so both channels get the same factor even if the gain is changed
            // meanwhile.
            const float g = makeupGain.load();
            if (g != 1.0f)
                for (int c = 0; c < channels; ++c)
                    juce::FloatVectorOperations::multiply (block.getChannelPointer ((size_t) c), g, total);

            // A record that ended is reported at once when the mutex is free,
            // so that the end of a fade to off reaches the rack before its next block.
            if (view.recordFinished)
            {
                std::unique_lock<FxRecursiveMutex> lock (eqMutex, std::try_to_lock);
                if (lock.owns_lock())
                    takeChanges();
            }
        }
    }

    if (analysisOn.load())
        updateHistory (block, false);
}
