#pragma once

// What the page tests share: a value set as a host or preset sets it and the
// click a user makes, each followed by the controller's refresh; the names a
// library page shows; the effects page on a real processor.

#include "ui/KitTestSupport.h"
#include "fx/KVFxModuleV1.h"
#include "params/LocalParameters.h"
#include "support/ProcessorFixture.h"
#include "ui/pages/fx/FXPanelWrapped.h"

#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace pagetest
{
/** A value set elsewhere (host, preset), shown at the controller's next refresh. */
inline void setFromHost (ProcessorFixture& fixture, int id, float value)
{
    fixture.processor->setParameterFromGUI (id, value, nullptr);
    fixture.processor->getParameterList().refreshFlaggedWidgets();
    kittest::runMessages (20);
}

/** A click, then the controller's refresh and the change messages it sends. */
inline void click (ProcessorFixture& fixture, juce::Button& b)
{
    b.triggerClick();
    kittest::runMessages (20);
    fixture.processor->getParameterList().refreshFlaggedWidgets();
    kittest::runMessages (20);
}

/** The names a library page shows, in its order. */
template <typename Page>
std::vector<juce::String> shownNames (const Page& page)
{
    std::vector<juce::String> out;
    for (const auto& info : page.getShown())
        out.push_back (info.name);
    return out;
}

/** What hosts a library page: it hears when a chosen file was read. */
struct LibraryHost : juce::Component, juce::ChangeBroadcaster, juce::ChangeListener
{
    LibraryHost() { addChangeListener (this); }
    ~LibraryHost() override { removeChangeListener (this); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++announced; }
    /** Delivers the page's pending announcement. */
    int heard()
    {
        dispatchPendingMessages();
        return announced;
    }
    int announced = 0;
};

/** Date texts are compared as written in UTC. */
inline void useUtc()
{
    setenv ("TZ", "UTC", 1);
    tzset();
}

/** The effects page on a real processor's parameter list and effects rack. */
struct FXPage
{
    FXPage() { build(); }
    void build()
    {
        panel = std::make_unique<KVFXPanelV1> (fixture.processor.get(), &list(), &rack(),
                                               juce::Image (juce::Image::ARGB, 1248, 288, true));
        panel->setBounds (0, 0, 1248, 288);
    }
    KNGParameterList& list() { return fixture.processor->getParameterList(); }
    KVFxModuleV1& rack() { return fixture.processor->getFxModule(); }
    void set (int id, float value) { fixture.processor->setParameterFromGUI (id, value, nullptr); }
    void setFromHost (int id, float value) { pagetest::setFromHost (fixture, id, value); }
    void click (juce::Button& b) { pagetest::click (fixture, b); }

    ProcessorFixture fixture;
    std::unique_ptr<KVFXPanelV1> panel;
};
} // namespace pagetest
