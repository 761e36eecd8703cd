// Every caption a settings page writes is shown whole: none is cut short
// with an ellipsis at the edge of the room the page gives it.

#include "support/ProcessorFixture.h"
#include "ui/DrawList.h"
#include "ui/pages/settings/KVSettingsPanelV1.h"

#include <gtest/gtest.h>

TEST (SettingsLabels, EveryPageWritesItsCaptionsWhole)
{
    ProcessorFixture fixture;
    auto& list = fixture.processor->getParameterList();
    KVSettingsPanelV1 window (fixture.processor.get(), &list, &fixture.processor->getInstrument(),
                              &fixture.processor->getPluginController());
    const auto names = KVSettingsPanelV1::pageNames();
    for (int i = 0; i < names.size(); ++i)
    {
        window.showPage (i);
        auto& page = window.getPage (i);
        const auto drawn = kittest::DrawList::of (page);
        const auto text = drawn.textIn (page.getLocalBounds().toFloat());
        SCOPED_TRACE (names[i].toStdString());
        EXPECT_FALSE (text.containsChar (0x2026) || text.contains ("...")) << text;
    }
}
