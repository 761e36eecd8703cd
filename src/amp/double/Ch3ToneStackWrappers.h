#pragma once

#include "amp/double/Ch3MasterModern.h"
#include "amp/double/Ch3ToneStack.h"
#include "amp/double/WDFStereoWrap.h"

namespace MesaDouble3CH
{
/** Channel 2's tone stack, one per audio channel. */
class Ch3ToneStackModern : public WDFStereoWrap<Ch3ToneStack<true>>
{
public:
    using WDFStereoWrap::WDFStereoWrap;
};

/** Channel 3's tone stack, one per audio channel. */
class Ch3ToneStackNonModern : public WDFStereoWrap<Ch3ToneStack<false>>
{
public:
    using WDFStereoWrap::WDFStereoWrap;
};

/** Channel 2's passive master, one per audio channel. */
class Ch3MasterModernWrapped : public WDFStereoWrap<Ch3MasterModern>
{
public:
    using WDFStereoWrap::WDFStereoWrap;
};
} // namespace MesaDouble3CH
