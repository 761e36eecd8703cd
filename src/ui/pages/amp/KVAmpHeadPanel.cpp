/*
 * Shows one of six amplifier fronts and keeps it in step with the model parameter and the cabinet
 * box. A click on a selector or an arrow becomes an index and a direction in buttonClicked, which
 * calls showHead, writes the parameter and then picks the cabinet. A change from elsewhere arrives
 * in changeListenerCallback, which swaps the front without a slide and writes nothing back. Both
 * paths compare against currentHead, which showHead updates.
 */
#include "ui/pages/amp/KVAmpHeadPanel.h"

#include "params/LocalParameters.h"
#include "ui/foundation/KVPictures.h"
#include "ui/pages/amp/AmpHead57.h"
#include "ui/pages/amp/AmpHeadDouble.h"
#include "ui/pages/amp/AmpHeadJC120.h"
#include "ui/pages/amp/AmpHeadJCM800.h"
#include "ui/pages/amp/AmpHeadTriple.h"
#include "ui/pages/amp/AmpHeadTwin.h"
#include "ui/pages/amp/KVAmpCabPanel.h"

namespace
{
constexpr int faceX = 60;
constexpr int slideMs = 500;
}

KVAmpHeadPanel::KVAmpHeadPanel (KVPluginExtAPI* api, KVParameterList* list, KVSliderAndKnobLabel* label,
                                KVAmpCabPanel* cab)
    : paramList (list), cabPanel (cab)
{
    // The position in this vector is the model number held in the parameter and passed to
    // defaultCabinetOf, so reordering these lines changes which front a stored value shows.
    heads.push_back (std::make_unique<AmpHead57> (api, list, label));
    heads.push_back (std::make_unique<AmpHeadTwin> (api, list, label));
    heads.push_back (std::make_unique<AmpHeadJC120> (api, list, label));
    heads.push_back (std::make_unique<AmpHeadJCM800> (api, list, label));
    heads.push_back (std::make_unique<AmpHeadTriple> (api, list, label));
    heads.push_back (std::make_unique<AmpHeadDouble> (api, list, label));
    currentHead = list != nullptr ? juce::jlimit (0, numHeads - 1, (int) list->getParameter (headParam)) : 0;
    for (int i = 0; i < numHeads; ++i)
    {
        addChildComponent (*heads[(size_t) i]);
        heads[(size_t) i]->setVisible (i == currentHead);
        selectButtons.push_back (
            std::make_unique<KVRadioButton> (this, KVPictures::get ("ampSelector"), list, headParam, selectGroup, i));
        selectButtons.back()->setTooltip (heads[(size_t) i]->getName());
        addAndMakeVisible (*selectButtons.back());
    }
    prevButton = std::make_unique<KVClickButton> (this, KVPictures::get ("ampArrowLeft"));
    nextButton = std::make_unique<KVClickButton> (this, KVPictures::get ("ampArrowRight"));
    addAndMakeVisible (*prevButton);
    addAndMakeVisible (*nextButton);
}

KVAmpHeadPanel::~KVAmpHeadPanel()
{
    // The desktop's animator outlives this panel, so pending slides are dropped here, without a
    // jump to their end positions.
    for (auto& h : heads)
        juce::Desktop::getInstance().getAnimator().cancelAnimation (h.get(), false);
}

bool KVAmpHeadPanel::animationOff() const
{
    // The cast also gives null for a null list, so without the product's list fronts switch
    // without sliding.
    auto* product = dynamic_cast<KNGParameterList*> (paramList);
    return product == nullptr || product->animationOff;
}

void KVAmpHeadPanel::resized()
{
    // At the page's height of 580 the fronts sit at y = 85, so a top of 0 marks them as not yet
    // placed. Slides change only x, so the test holds while one is running.
    const int H = getHeight();
    // Only the first layout places the fronts, so that a running slide goes on undisturbed.
    if (heads.front()->getY() == 0)
        for (auto& h : heads)
            h->setTopLeftPosition (faceX, H - 495);
    for (int i = 0; i < numHeads; ++i)
        selectButtons[(size_t) i]->setBounds (1121 + 17 * i, H - 509, 17, 17);
    prevButton->setBounds (54, H - 290, 22, 38);
    nextButton->setBounds (1174, H - 290, 22, 38);
}

void KVAmpHeadPanel::showHead (int index, int direction)
{
    auto& animator = juce::Desktop::getInstance().getAnimator();
    auto& old = *heads[(size_t) currentHead];
    auto& next = *heads[(size_t) index];
    const juce::Point<int> home (faceX, getHeight() - 495);
    const bool slide = direction != 0 && index != currentHead && ! animationOff();
    if (index != currentHead)
    {
        // A proxy picture does the sliding, so the real front can be hidden at once below.
        if (slide)
            animator.animateComponent (&old, old.getBounds().withX (direction > 0 ? -old.getWidth() : getWidth()), 1.0f,
                                       slideMs, true, 1.0, 1.0);
        old.setVisible (false);
    }
    currentHead = index;
    if (! slide)
    {
        next.setTopLeftPosition (home);
        next.setVisible (true);
        return;
    }
    // Forward, the new front starts just beyond the right edge while the old one leaves to the
    // left; backward is the mirror image. It is placed before it is shown so that it does not
    // flash at its former position.
    next.setTopLeftPosition (direction > 0 ? getWidth() : -next.getWidth(), home.y);
    next.setVisible (true);
    animator.animateComponent (&next, next.getBounds().withPosition (home), 1.0f, slideMs, false, 1.0, 1.0);
}

void KVAmpHeadPanel::buttonClicked (juce::Button* b)
{
    int index = currentHead;
    int direction = 0;
    const bool arrow = b == nextButton.get() || b == prevButton.get();
    if (b == nextButton.get())
    {
        index = (currentHead + 1) % numHeads;
        direction = 1;
    }
    else if (b == prevButton.get())
    {
        // Adding numHeads first keeps the remainder from going negative: from head 0 this gives (0
        // + 6 - 1) % 6 = 5.
        index = (currentHead + numHeads - 1) % numHeads;
        direction = -1;
    }
    else if (auto* selector = dynamic_cast<KVRadioButton*> (b))
    {
        index = selector->index;
        direction = index > currentHead ? 1 : (index < currentHead ? -1 : 0);
    }
    else
        return;

    // showHead runs before the parameter is written, so a change callback that reads the same
    // index back finds currentHead already equal and leaves the slide alone.
    showHead (index, direction);
    if (arrow)
        selectGroup.showValue ((float) index, 0.0f);
    if (paramList != nullptr)
        paramList->setParameter (headParam, (float) index);
    // A new model plays through its own cabinet, as if the user had picked it.
    if (cabPanel != nullptr)
        cabPanel->selectBoxes[2]->setSelectedItemIndex (KVAmpCabPanel::defaultCabinetOf (index),
                                                        juce::sendNotificationAsync);
}

void KVAmpHeadPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (paramList == nullptr)
        return;
    // The cast drops the fraction and the limit keeps the index inside heads: 2.9 gives 2, and 9
    // gives 5.
    const int index = juce::jlimit (0, numHeads - 1, (int) paramList->getParameter (headParam));
    if (index != currentHead)
        showHead (index, 0);
}
