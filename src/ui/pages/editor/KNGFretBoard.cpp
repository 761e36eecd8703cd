/*
 * Shows the neck in layers: paint draws the board picture, the six string children lie over it,
 * and one overlay child, which is handed this object, lies on top. The children let the mouse
 * through, so clicks reach the base class and become note messages there. In the other direction,
 * updateStrings reads the sounding notes to set the strings moving, and markerFor turns a note's
 * group into its dot.
 */
#include "ui/pages/editor/KNGFretBoard.h"

#include "control/KNGPlayState.h"
#include "ui/foundation/KVPictures.h"
#include "ui/pages/editor/ArticulationComponent.h"
#include "ui/pages/editor/KVFretTables.h"

KNGFretBoard::KNGFretBoard (const juce::Image& board, const int* left, const int* right, std::vector<const int*> rows,
                            juce::Point<int> corner, Sink sink)
    : KVFretBoard (left, right, std::move (rows), KVFretTables::numCells, corner, std::move (sink)), boardImage (board)
{
    markerImage = KVPictures::get ("fretMarker");
    badgeImage = KVPictures::get ("positionBadge");
    capoImage = KVPictures::get ("capoBar");
    harmonicOverlay = KVPictures::get ("harmonicOverlay");
    for (int i = 0; i < numMarkers; ++i)
        markerImages[(size_t) i] = KVPictures::get ("noteMarker" + juce::String (i));

    for (int s = 0; s < 6; ++s)
    {
        auto* string = strings.add (new KVString (KVPictures::get ("guitarString" + juce::String (s))));
        string->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (string);
    }
    overlay = std::make_unique<ArticulationComponent> (*this);
    overlay->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*overlay);
}

KNGFretBoard::~KNGFretBoard() = default;

juce::Image KNGFretBoard::markerFor (const KVCtrlExt& note) const
{
    // Six consecutive groups (one per string) share an articulation and its dot.
    struct Range { int first; int marker; };
    static constexpr Range ranges[] = { { 1, 0 }, { 7, 1 }, { 13, 2 }, { 29, 3 }, { 36, 4 }, { 42, 5 },
                                        { 50, 6 }, { 56, 7 }, { 62, 9 }, { 68, 10 }, { 79, 11 } };
    for (const auto& r : ranges)
        if (note.groupId >= r.first && note.groupId <= r.first + 5)
        {
            int marker = r.marker;
            // Groups 56 to 61 have two dots: group 58 gives marker 7 when harmonicGroupId is 58
            // too, and marker 8 when it is 40.
            if (r.first == 56 && note.harmonicGroupId != note.groupId)
                marker = 8;   // the articulation process chose another group for it
            return markerImages[(size_t) marker];
        }
    return {};
}

void KNGFretBoard::updateStrings()
{
    // All strings stop first, because a string with no entry in the list would otherwise keep
    // vibrating. If two notes share a string, the later one decides.
    for (auto* s : strings)
        s->vibrating = false;
    if (soundingNotes != nullptr)
        for (const auto& note : *soundingNotes)
            if (note.playedString >= 0 && note.playedString < strings.size())
                strings[note.playedString]->vibrating = note.reportToUi;
    repaint();
}

void KNGFretBoard::paint (juce::Graphics& g)
{
    if (boardImage.isValid())
        g.drawImageAt (boardImage, 0, 0);
    if (articulationCode != nullptr && *articulationCode == artNaturalHarmonic && harmonicOverlay.isValid())
        g.drawImageAt (harmonicOverlay, 369 - origin.x, 186 - origin.y);
}

void KNGFretBoard::resized()
{
    // The table positions share the coordinates of origin, so subtracting it gives local ones: 100
    // with an origin of 30 becomes 70.
    overlay->setBounds (getLocalBounds());
    for (int s = 0; s < strings.size(); ++s)
        strings[s]->setBounds (KVFretTables::stringX - origin.x, KVFretTables::stringY[s] - origin.y,
                               KVFretTables::stringWidth, KVFretTables::stringHeight[s]);
}
