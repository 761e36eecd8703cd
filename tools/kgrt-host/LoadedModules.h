#pragma once

/** The shared objects the host has loaded: the plug-in's bundle and what it
    brought in (the OpenGL driver among them). */
class LoadedModules
{
public:
    /** In an address-sanitizer build, keeps every shared object loaded now
        mapped until the process exits; unloading still calls the bundle's
        exit function, only the mapping stays. The leak check runs at exit:
        by then a closed bundle's or driver's memory could no longer be told
        apart from a leak, and the driver's blocks, held by its own (closed)
        variables, would read as leaked. Other builds unload as a host does. */
    static void keepMappedUntilExit();
};
