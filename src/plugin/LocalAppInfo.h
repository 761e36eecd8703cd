#pragma once

#include "plugin/KVAppInfo.h"

/** The product's answers to KVAppInfo: a process-wide singleton.

    The folders are resolved on every call through KVSystemFolders, so a test
    that redirects the product's root sees its own folders. Any thread. */
class LocalAppInfo final : public KVAppInfo
{
public:
    static LocalAppInfo& getInstance();

    std::string getAppName() const override { return "KGRT"; }
    int getInstNumChnls() const override { return 1; }
    std::string getDefaultDBName() const override { return getSupportedDBName (0); }
    int getNumSupportedDB() const override { return 2; }
    std::string getCommonDBName() const override { return getAppName() + "Cm"; }
    std::string getSupportedDBName (int index) const override;

    juce::String getPresetsPath() const override { return getRootPath() + "/Presets"; }
    juce::String getTunePath() const override { return getRootPath() + "/Tune"; }
    juce::String getLocalisationPath() const override { return getRootPath() + "/Localisation"; }
    juce::String getRootPath() const override;
    juce::String getRiffPath() const override { return getKVPath() + "/Riffs/Guitar"; }
    juce::String getPatternPath() const override { return getKVPath() + "/Strum Patterns"; }
    juce::String getChordPath() const override { return getKVPath() + "/Chord Banks"; }
    juce::String getTabPath() const override { return getKVPath() + "/Tabs/Guitar"; }
    juce::String getKVPath() const override;
    std::vector<int> getExtIndices() const override { return {}; }

private:
    LocalAppInfo() = default;
};
