#include "engine/KVSamplePool.h"
#include "plugin/LocalAppInfo.h"
#include "presets/KVProperty.h"

bool KVSamplePool::purgeAtStart_ = false;
float KVSamplePool::memoryUsage_ = 0.0f;

KVSamplePool* KVSamplePool::getInstance()
{
    static KVSamplePool pool;
    return &pool;
}

int KVSamplePool::addDB (const std::string& dbName, int)
{
    if (dbName.empty())
        return loadNoName;

    const juce::ScopedLock lock (loadRemoveSampleCS_);
    auto found = dbInfos.find (dbName);
    if (found != dbInfos.end())
    {
        ++found->second;
        return loadOk;
    }

    const auto instDir = KVProperty::readKey ("inst", LocalAppInfo::getInstance().getAppName(), "InstDir").toString();
    const juce::File config (instDir + "/" + juce::String (dbName) + "_DBConfig.cf");
    if (instDir.contains ("NotFound") || ! config.existsAsFile())
        return loadMissingConfig;

    dbInfos[dbName] = 1;
    return loadOk;
}

void KVSamplePool::removeDB (const std::string& dbName)
{
    const juce::ScopedLock lock (loadRemoveSampleCS_);
    auto found = dbInfos.find (dbName);
    if (found == dbInfos.end())
        return;
    if (--found->second <= 0)
        dbInfos.erase (found);
}

int KVSamplePool::getUseCount (const std::string& dbName) const
{
    const juce::ScopedLock lock (loadRemoveSampleCS_);
    auto found = dbInfos.find (dbName);
    return found == dbInfos.end() ? 0 : found->second;
}
