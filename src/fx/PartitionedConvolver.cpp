#include "fx/PartitionedConvolver.h"

#include <algorithm>
#include <cmath>

namespace
{
int log2Of (int powerOfTwo)
{
    int order = 0;
    while ((1 << order) < powerOfTwo)
        ++order;
    return order;
}

// How many products of one tail partition a transform of the tail's size is
// worth when the work is spread: only the schedule uses it.
constexpr int transformWeight = 6;

// The products of one partition added into its sums, bin by bin. On a
// processor with AVX2 the same operations run eight bins at a time; each
// bin's arithmetic and its order are those of the plain loop, so the sums
// are the same to the bit on every processor.
[[gnu::always_inline]] inline void addProductsLoop (float* accRe, float* accIm, const float* xRe, const float* xIm,
                                                    const float* hRe, const float* hIm, int bins) noexcept
{
    for (int k = 0; k < bins; ++k)
    {
        accRe[k] += xRe[k] * hRe[k] - xIm[k] * hIm[k];
        accIm[k] += xRe[k] * hIm[k] + xIm[k] * hRe[k];
    }
}

void addProductsPlain (float* accRe, float* accIm, const float* xRe, const float* xIm, const float* hRe, const float* hIm, int bins) noexcept
{
    addProductsLoop (accRe, accIm, xRe, xIm, hRe, hIm, bins);
}

// The variant is asked for when a convolver is made, and not by a load-time
// resolver: the dynamic loader runs resolvers while it relocates the library,
// inside every host that merely scans the plug-in and before a sanitizer's
// runtime is up, where instrumented code cannot run.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__linux__) && ! defined(__clang__)
__attribute__ ((target ("avx2")))
void addProductsAvx2 (float* accRe, float* accIm, const float* xRe, const float* xIm, const float* hRe, const float* hIm, int bins) noexcept
{
    addProductsLoop (accRe, accIm, xRe, xIm, hRe, hIm, bins);
}

auto chooseProductAdder() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") ? addProductsAvx2 : addProductsPlain;
}
#else
auto chooseProductAdder() noexcept
{
    return addProductsPlain;
}
#endif
} // namespace

/** Spectra of a run of partitions, each numBins split bins. */
struct PartitionedConvolver::Spectra
{
    Spectra (int parts, int bins) : numParts (parts), numBins (bins), re ((size_t) (parts * bins)), im ((size_t) (parts * bins)) {}

    float* realOf (int part) { return re.data() + (size_t) part * (size_t) numBins; }
    float* imagOf (int part) { return im.data() + (size_t) part * (size_t) numBins; }
    void clear()
    {
        std::fill (re.begin(), re.end(), 0.0f);
        std::fill (im.begin(), im.end(), 0.0f);
    }

    int numParts, numBins;
    std::vector<float> re, im;
};

/** What one processed channel has heard and is working on. */
struct PartitionedConvolver::Channel
{
    Channel (int headBlock, int headParts, int tailBlock, int tailParts, Spectra* headH, Spectra* tailH)
        : headResponse (headH), tailResponse (tailH),
          headInput ((size_t) (2 * headBlock)), headHistory (headParts, headBlock + 1),
          headAccRe ((size_t) (headBlock + 1)), headAccIm ((size_t) (headBlock + 1)),
          headSpecRe ((size_t) (headBlock + 1)), headSpecIm ((size_t) (headBlock + 1)),
          headSumRe ((size_t) (headBlock + 1)), headSumIm ((size_t) (headBlock + 1)),
          headTime ((size_t) (2 * headBlock)),
          tailInput ((size_t) (2 * tailBlock)), tailWindow ((size_t) (2 * tailBlock)),
          tailHistory (std::max (1, tailParts), tailBlock + 1),
          tailAccRe ((size_t) (tailBlock + 1)), tailAccIm ((size_t) (tailBlock + 1)),
          tailTime ((size_t) (2 * tailBlock)), tailOutNow ((size_t) tailBlock), tailOutNext ((size_t) tailBlock)
    {
    }

    void clear()
    {
        for (auto* v : { &headInput, &headAccRe, &headAccIm, &tailInput, &tailWindow, &tailAccRe, &tailAccIm,
                         &tailOutNow, &tailOutNext })
            std::fill (v->begin(), v->end(), 0.0f);
        headHistory.clear();
        tailHistory.clear();
        headNewest = tailNewest = 0;
    }

    Spectra* headResponse;
    Spectra* tailResponse;

    std::vector<float> headInput;   // the previous and the current head partition
    Spectra headHistory;            // spectra of the last head windows, a ring
    int headNewest = 0;
    std::vector<float> headAccRe, headAccIm;     // the older partitions' share of this partition's output
    std::vector<float> headSpecRe, headSpecIm;   // the current window's spectrum
    std::vector<float> headSumRe, headSumIm;
    std::vector<float> headTime;

    std::vector<float> tailInput;   // the previous and the current tail partition
    std::vector<float> tailWindow;  // the last complete window, being worked on
    Spectra tailHistory;
    int tailNewest = 0;
    std::vector<float> tailAccRe, tailAccIm;
    std::vector<float> tailTime;
    std::vector<float> tailOutNow, tailOutNext;   // the tail's output for this partition, and the next one's
    int task = 0;       // the next piece of the tail work
    int unitsDone = 0;  // its weight so far
};

PartitionedConvolver::PartitionedConvolver (const juce::AudioBuffer<float>& response, int head, int tail)
    : headBlock (head), tailBlock (std::max (tail, head)),
      headFft (log2Of (2 * head)), tailFft (log2Of (2 * std::max (tail, head))),
      addProducts (chooseProductAdder())
{
    jassert (juce::isPowerOfTwo (headBlock) && juce::isPowerOfTwo (tailBlock) && headBlock >= 2);
    const int responseChannels = juce::jlimit (1, 2, response.getNumChannels());
    responseLength = std::max (1, response.getNumSamples());
    const int headLength = std::min (responseLength, 2 * tailBlock);
    headParts = (headLength + headBlock - 1) / headBlock;
    tailParts = responseLength > 2 * tailBlock ? (responseLength - 2 * tailBlock + tailBlock - 1) / tailBlock : 0;
    workUnits = tailParts + 2 * transformWeight;

    std::vector<float> window;
    auto transformParts = [&window, &response] (RealFFT& fft, Spectra& into, int channel, int start, int block)
    {
        window.assign ((size_t) fft.getSize(), 0.0f);
        for (int part = 0; part < into.numParts; ++part)
        {
            std::fill (window.begin(), window.end(), 0.0f);
            const int from = start + part * block;
            const int count = std::max (0, std::min (block, response.getNumSamples() - from));
            if (channel < response.getNumChannels() && count > 0)
                std::copy_n (response.getReadPointer (channel, from), count, window.begin());
            fft.forward (window.data(), into.realOf (part), into.imagOf (part));
        }
    };
    for (int ch = 0; ch < responseChannels; ++ch)
    {
        headResponse.push_back (std::make_unique<Spectra> (headParts, headBlock + 1));
        transformParts (headFft, *headResponse.back(), ch, 0, headBlock);
        tailResponse.push_back (std::make_unique<Spectra> (std::max (1, tailParts), tailBlock + 1));
        if (tailParts > 0)
            transformParts (tailFft, *tailResponse.back(), ch, 2 * tailBlock, tailBlock);
    }
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto r = (size_t) std::min (ch, responseChannels - 1);
        channels.push_back (std::make_unique<Channel> (headBlock, headParts, tailBlock, tailParts,
                                                       headResponse[r].get(), tailResponse[r].get()));
    }
    reset();
}

PartitionedConvolver::~PartitionedConvolver() = default;

float PartitionedConvolver::normalisingGain (const juce::AudioBuffer<float>& response)
{
    float loudest = 0.0f;
    for (int ch = 0; ch < response.getNumChannels(); ++ch)
    {
        float energy = 0.0f;
        for (int i = 0; i < response.getNumSamples(); ++i)
            energy += response.getSample (ch, i) * response.getSample (ch, i);
        loudest = std::max (loudest, energy);
    }
    return loudest >= 1.0e-8f ? 0.125f / std::sqrt (loudest) : 1.0f;
}

juce::AudioBuffer<float> PartitionedConvolver::prepareResponse (const juce::AudioBuffer<float>& response,
                                                                double responseRate, double engineRate)
{
    const int numChannels = std::min (2, response.getNumChannels());
    juce::AudioBuffer<float> fixed (std::max (1, numChannels), std::max (1, response.getNumSamples()));
    fixed.clear();
    if (numChannels == 0 || response.getNumSamples() == 0)
        fixed.setSample (0, 0, 1.0f);   // nothing to convolve with: the input passes
    else
        for (int ch = 0; ch < numChannels; ++ch)
            fixed.copyFrom (ch, 0, response, ch, 0, response.getNumSamples());

    // The level is set at the response's own rate. Brought to another rate
    // by interpolation, a response holds engineRate / responseRate times as
    // many frames of the same values, and so sums that much more of the
    // input: scaled back by the inverse it plays at the level it has at its
    // own rate, whatever rate the engine runs at (the same energy spread
    // over more frames would play louder).
    const float gain = normalisingGain (fixed);
    if (responseRate == engineRate || responseRate <= 0.0 || engineRate <= 0.0)
    {
        fixed.applyGain (gain);
        return fixed;
    }

    const double reading = responseRate / engineRate;
    juce::MemoryAudioSource source (fixed, false);
    juce::ResamplingAudioSource resampler (&source, false, fixed.getNumChannels());
    const int length = juce::roundToInt (std::max (1.0, fixed.getNumSamples() / reading));
    resampler.setResamplingRatio (reading);
    resampler.prepareToPlay (length, responseRate);
    juce::AudioBuffer<float> result (fixed.getNumChannels(), length);
    resampler.getNextAudioBlock ({ &result, 0, length });
    result.applyGain (gain * (float) reading);
    return result;
}

void PartitionedConvolver::reset() noexcept
{
    for (auto& c : channels)
    {
        c->clear();
        c->task = tailParts + 2;   // nothing pending: the next output is silence
        c->unitsDone = workUnits;
    }
    headPosition = tailPosition = 0;
}

void PartitionedConvolver::process (const float* const* input, float* const* output, int numChannels, int numSamples) noexcept
{
    numChannels = std::min (numChannels, (int) channels.size());
    for (int done = 0; done < numSamples;)
    {
        // Pieces never cross a head partition, and so never a tail partition.
        const int n = std::min (numSamples - done, headBlock - headPosition);
        for (int ch = 0; ch < numChannels; ++ch)
            processPiece (*channels[(size_t) ch], input[ch] + done, output[ch] + done, n);
        headPosition += n;
        tailPosition += n;
        if (tailParts > 0)
            for (int ch = 0; ch < numChannels; ++ch)
                advanceTailWork (*channels[(size_t) ch], tailPosition);
        if (headPosition == headBlock)
        {
            for (int ch = 0; ch < numChannels; ++ch)
                finishHeadBlock (*channels[(size_t) ch]);
            headPosition = 0;
        }
        if (tailPosition == tailBlock)
        {
            for (int ch = 0; ch < numChannels; ++ch)
                finishTailBlock (*channels[(size_t) ch]);
            tailPosition = 0;
        }
        done += n;
    }
}

void PartitionedConvolver::processPiece (Channel& c, const float* in, float* out, int n) noexcept
{
    std::copy_n (in, n, c.headInput.data() + headBlock + headPosition);
    std::copy_n (in, n, c.tailInput.data() + tailBlock + tailPosition);

    // The current head window against the first partition, with what the
    // older windows left for this partition.
    const int bins = headBlock + 1;
    headFft.forward (c.headInput.data(), c.headSpecRe.data(), c.headSpecIm.data());
    const float* hRe = c.headResponse->realOf (0);
    const float* hIm = c.headResponse->imagOf (0);
    for (int k = 0; k < bins; ++k)
    {
        c.headSumRe[(size_t) k] = c.headAccRe[(size_t) k] + c.headSpecRe[(size_t) k] * hRe[k] - c.headSpecIm[(size_t) k] * hIm[k];
        c.headSumIm[(size_t) k] = c.headAccIm[(size_t) k] + c.headSpecRe[(size_t) k] * hIm[k] + c.headSpecIm[(size_t) k] * hRe[k];
    }
    headFft.inverse (c.headSumRe.data(), c.headSumIm.data(), c.headTime.data());
    const float* head = c.headTime.data() + headBlock + headPosition;
    const float* tail = c.tailOutNow.data() + tailPosition;
    for (int i = 0; i < n; ++i)
        out[i] = head[i] + tail[i];
}

void PartitionedConvolver::finishHeadBlock (Channel& c) noexcept
{
    // The window just completed joins the history, and the older windows'
    // share of the next partition is summed once, here.
    const int parts = headParts;
    c.headNewest = (c.headNewest + 1) % parts;
    std::copy (c.headSpecRe.begin(), c.headSpecRe.end(), c.headHistory.realOf (c.headNewest));
    std::copy (c.headSpecIm.begin(), c.headSpecIm.end(), c.headHistory.imagOf (c.headNewest));
    std::copy (c.headInput.begin() + headBlock, c.headInput.end(), c.headInput.begin());
    std::fill (c.headInput.begin() + headBlock, c.headInput.end(), 0.0f);

    const int bins = headBlock + 1;
    std::fill (c.headAccRe.begin(), c.headAccRe.end(), 0.0f);
    std::fill (c.headAccIm.begin(), c.headAccIm.end(), 0.0f);
    float* accRe = c.headAccRe.data();
    float* accIm = c.headAccIm.data();
    for (int part = 1; part < parts; ++part)
    {
        const int slot = (c.headNewest - (part - 1) + parts) % parts;
        const float* xRe = c.headHistory.realOf (slot);
        const float* xIm = c.headHistory.imagOf (slot);
        const float* hRe = c.headResponse->realOf (part);
        const float* hIm = c.headResponse->imagOf (part);
        addProducts (accRe, accIm, xRe, xIm, hRe, hIm, bins);
    }
}

void PartitionedConvolver::finishTailBlock (Channel& c) noexcept
{
    if (tailParts == 0)
    {
        std::copy (c.tailInput.begin() + tailBlock, c.tailInput.end(), c.tailInput.begin());
        return;
    }
    // Whatever the calls of this partition left undone is done now, then the
    // output computed for the next partition becomes the one played, and the
    // window just completed is the next partition's work.
    while (c.task < tailParts + 2)
        doTailWorkUnit (c);
    std::swap (c.tailOutNow, c.tailOutNext);
    std::copy (c.tailInput.begin(), c.tailInput.end(), c.tailWindow.begin());
    std::copy (c.tailInput.begin() + tailBlock, c.tailInput.end(), c.tailInput.begin());
    std::fill (c.tailInput.begin() + tailBlock, c.tailInput.end(), 0.0f);
    c.task = 0;
    c.unitsDone = 0;
}

void PartitionedConvolver::advanceTailWork (Channel& c, int framesIntoPartition) noexcept
{
    // The work is due in proportion to the frames of the partition heard so
    // far; the last call of the partition finishes it.
    const int due = (int) (((long long) workUnits * framesIntoPartition + tailBlock - 1) / tailBlock);
    while (c.unitsDone < due && c.task < tailParts + 2)
        doTailWorkUnit (c);
}

void PartitionedConvolver::doTailWorkUnit (Channel& c) noexcept
{
    const int bins = tailBlock + 1;
    if (c.task == 0)
    {
        c.tailNewest = (c.tailNewest + 1) % tailParts;
        tailFft.forward (c.tailWindow.data(), c.tailHistory.realOf (c.tailNewest), c.tailHistory.imagOf (c.tailNewest));
        std::fill (c.tailAccRe.begin(), c.tailAccRe.end(), 0.0f);
        std::fill (c.tailAccIm.begin(), c.tailAccIm.end(), 0.0f);
        c.unitsDone += transformWeight;
    }
    else if (c.task <= tailParts)
    {
        const int part = c.task - 1;
        const int slot = (c.tailNewest - part + tailParts) % tailParts;
        const float* xRe = c.tailHistory.realOf (slot);
        const float* xIm = c.tailHistory.imagOf (slot);
        const float* hRe = c.tailResponse->realOf (part);
        const float* hIm = c.tailResponse->imagOf (part);
        float* accRe = c.tailAccRe.data();
        float* accIm = c.tailAccIm.data();
        addProducts (accRe, accIm, xRe, xIm, hRe, hIm, bins);
        c.unitsDone += 1;
    }
    else
    {
        tailFft.inverse (c.tailAccRe.data(), c.tailAccIm.data(), c.tailTime.data());
        std::copy (c.tailTime.begin() + tailBlock, c.tailTime.end(), c.tailOutNext.begin());
        c.unitsDone += transformWeight;
    }
    ++c.task;
}
