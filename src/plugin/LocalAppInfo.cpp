/*
 * Answers name and folder queries from a single instance built on first use; an index other than 0
 * or 1 gives the text "Error" instead of failing.
 */
#include "plugin/LocalAppInfo.h"
#include "shared/KVSystemFolders.h"

LocalAppInfo& LocalAppInfo::getInstance()
{
    static LocalAppInfo appInfo;
    return appInfo;
}

std::string LocalAppInfo::getSupportedDBName (int index) const
{
    switch (index)
    {
        case 0: return "KGRTFg";
        case 1: return "KGRTPk";
        default: return "Error";
    }
}

juce::String LocalAppInfo::getKVPath() const
{
    return KVSystemFolders::getMakerFolder();
}

juce::String LocalAppInfo::getRootPath() const
{
    return getKVPath() + "/" + juce::String (getAppName());
}
