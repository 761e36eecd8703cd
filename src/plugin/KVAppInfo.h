/*
 * Declares an interface without data or behaviour of its own, through which callers ask for names,
 * counts, indices and paths; a derived class has to implement every getter before it can be
 * instantiated.
 */
#pragma once

#include <juce_core/juce_core.h>
#include <string>
#include <vector>

/** Every fact that differs between the maker's products: the product code,
    the sample-database names and the folders on disk. */
class KVAppInfo
{
public:
    virtual std::string getAppName() const = 0;
    virtual int getInstNumChnls() const = 0;
    virtual std::string getDefaultDBName() const = 0;
    virtual int getNumSupportedDB() const = 0;
    virtual std::string getCommonDBName() const = 0;
    virtual std::string getSupportedDBName (int index) const = 0;
    /* Virtual, so deleting a derived object through a KVAppInfo pointer runs the derived
       destructor too. */
    virtual ~KVAppInfo() = default;
    virtual juce::String getPresetsPath() const = 0;
    virtual juce::String getTunePath() const = 0;
    virtual juce::String getLocalisationPath() const = 0;
    virtual juce::String getRootPath() const = 0;
    virtual juce::String getRiffPath() const = 0;
    virtual juce::String getPatternPath() const = 0;
    virtual juce::String getChordPath() const = 0;
    virtual juce::String getTabPath() const = 0;
    virtual juce::String getKVPath() const = 0;
    virtual std::vector<int> getExtIndices() const = 0;
};
