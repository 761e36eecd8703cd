// Writes the default tab "Welcome.gpx". Regenerate the committed copy with
//   kgrt-make-welcome-tab resources/factory/Welcome.gpx

#include "WelcomeTab.h"

#include <fstream>
#include <iostream>

// Builds the whole tab in memory, then replaces the output file with it; exits with 2 for a wrong
// argument count, 1 for a failed write.
int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: kgrt-make-welcome-tab OUTPUT.gpx" << std::endl;
        return 2;
    }

    const auto bytes = WelcomeTab::file();
    std::ofstream out (argv[1], std::ios::binary | std::ios::trunc);
    out.write (reinterpret_cast<const char*> (bytes.data()), (std::streamsize) bytes.size());
    // Closing flushes buffered bytes, so the test below also catches errors that surface only
    // then.
    out.close();
    if (! out)
    {
        std::cerr << "kgrt-make-welcome-tab: cannot write " << argv[1] << std::endl;
        return 1;
    }
    return 0;
}
