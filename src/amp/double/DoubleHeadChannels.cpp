/*
 * Owns three channels and a switcher that holds plain pointers to them in the order ch1, ch2, ch3.
 * The header declares the switcher last, so it is built after the channels and destroyed before
 * them.
 */
#include "amp/double/DoubleHeadChannels.h"

using namespace MesaDouble3CH;

DoubleHeadChannels::DoubleHeadChannels (float rate, int channel)
    : ch3 (std::make_unique<DualRectifierCh3> (rate)),
      ch2 (std::make_unique<DualRectifierCh2> (rate)),
      ch1 (std::make_unique<DualRectifierCh1> (rate)),
      channelSet (std::make_unique<SwitchableNodes> (std::vector<AmpProcessor*> { ch1.get(), ch2.get(), ch3.get() }))
{
    channelSet->setActiveNode (channel);
}

std::vector<std::vector<triodecc_ip_solver*>> DoubleHeadChannels::tableUsers() const
{
    // Entries 0 to 3 receive two solvers, one per audio channel; entries 4 and 5 receive four,
    // because ch2 and ch3 share those tables. The pointers last only as long as this set.
    std::vector<std::vector<triodecc_ip_solver*>> users (6);
    for (int k = 0; k < 2; ++k)
    {
        users[0].push_back (&ch1->cleanChain.v1a[k].solver);
        users[1].push_back (&ch1->pushedChain.v1a[k].solver);
        users[2].push_back (&ch1->cleanChain.v2a[k].solver);
        users[3].push_back (&ch1->pushedChain.v2a[k].solver);
        for (DualRectifierChannel* channel : { static_cast<DualRectifierChannel*> (ch2.get()),
                                               static_cast<DualRectifierChannel*> (ch3.get()) })
        {
            users[4].push_back (&channel->getCore().getFirstStage (k).solver);
            users[5].push_back (&channel->getCore().getSecondStage (k).solver);
        }
    }
    return users;
}

void DoubleHeadChannels::settle()
{
    ch1->settle();
    ch2->settle();
    ch3->settle();
}
