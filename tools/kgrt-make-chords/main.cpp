// Writes the chord fingering tables of KVChordV1 as a C++ source file.
#include "ChordVoicer.h"

#include <fstream>
#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: kgrt-make-chords <output .cpp>\n";
        return 2;
    }
    const auto tables = ChordVoicer::generate();
    // A broken rule is only reported: the table is still written and the exit code does not
    // change.
    for (int r = 0; r < ChordVoicer::numRows; ++r)
    {
        // Undoes the row formula: row 75 gives type 2 and root 1.
        const auto why = ChordVoicer::checkVoicing (tables.chords[(size_t) r], r / 36, (r % 36) / 3);
        if (! why.empty())
            std::cerr << "row " << r << ": " << why << "\n";
    }
    std::ofstream out (argv[1], std::ios::binary);
    out << ChordVoicer::renderSource (tables);
    // Closing first flushes the buffer, so the test below catches a late write error as well as a
    // failed open.
    out.close();
    if (! out)
    {
        std::cerr << "could not write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
