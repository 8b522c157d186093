# Which library depends on which, and on what outside the project.
# The layering, each library linking only those below it:
#   platform <- engine <- graphics <- path (the path finder)
#     <- world <- control
#   graphics <- dialogs
#   control, dialogs <- frontend
#   frontend <- app (the application object: the program's root,
#     which makes and owns the services of every layer)
# The same as tools/check_layers.sh reads it (tools/test.sh and
# tools/land.sh run it): each folder and the folders it builds on directly.
# The tests of a library (tests/<library>) may include it, what lies below
# it and the tests of those, and the tools built on nothing above it.
# layer: platform
# layer: engine -> platform
# layer: graphics -> engine
# layer: path -> engine
# layer: world -> graphics path
# layer: control -> world
# layer: dialogs -> graphics
# layer: frontend -> control dialogs
# layer: app -> frontend
# layer: tools/level_builder -> world
# layer: tools/content -> tools/level_builder control
# layer: tools/game -> app
# layer: bench -> app tools/level_builder tests/play
# layer: tests/system -> frontend
# layer: tests/play -> app
# layer: tests/tools -> tools/content
# layer: tests/fuzz -> frontend
# A lower layer that must call upward does it through an interface it
# declares, which a layer above implements and hands down at construction
# (by reference, or owned through unique_ptr); it never names the layer
# above, and nothing is installed in a process-wide pointer for it:
#   graphics: graphics_services (graphics/graphics_services.h): the
#     image_loader of the source images, the load_progress of the loading
#     bar, the texture_source of the running level's textures. The
#     application object makes them (the image files, its progress
#     indicator, the shell's textures) and gives them to the video device,
#     whose effect cache applies effects with the textures and whose
#     Graphics member is what loaders of the screen's sprites and fonts are
#     handed; sprite arrays, fonts and types take them where they load
#   world: world_services (world/world.h): the timers, the script, the sound
#     device, the unit_control_maker (world/units/unit_control.h, which
#     control implements as unit_minds) and the graphics services; objects
#     reach their world through object_world, the level itself through
#     object_world::Level
#   control: mission_front (control/behaviours/mission_front.h), which the
#     front-end implements and hands to unit_minds
#   dialogs: progress_output, dialog_shell; frontend: app_shell, which the
#     application object drives
# What stays process-wide, and why:
#   the memory manager: it replaces the global allocation operators, which
#     C++ makes process-wide (engine/memory)
#   the archive registry (TheArchiveRegistry): file names anywhere in the
#     program and in its scripts resolve against the archives registered,
#     as the stored files name them (engine/files/archive_registry.h)
#   the log: the engine's console (SetLogConsole) and the platform's log
#     sink (SetLogSink), so that every layer logs without being handed a
#     logger, the platform below the engine included
#   the display format (DisplayFormat): the pixel layout of the display,
#     which every sprite, record and blitter converts to; the video device
#     sets it with the mode
#   the random and trigonometric tables (engine/random_table.h,
#     engine/trig_tables.h): the simulation's shared tables; the world's
#     state hash covers the random table's positions
#   TheSystem: the application object, reached by the window procedure the
#     platform calls (app/game_system.h)
#   the path resolver's cache of directory listings (platform/path_resolver.cpp):
#     every file name of the program and its scripts resolves through the one
#     resolver, wherever it is opened; the listings of the folders used stay
#     until exit (or ClearPathCache), when the cache goes with the statics
# None of them is left for the leak checker of the sanitizer run: the
# registry and the cache go with the statics at exit, the application object
# at the end of main (a failed start-up ends with it standing, as it logged
# its reason; TheSystem still holds it then), the log, the display format
# and the tables hold no memory of their own. The memory manager alone stays,
# by design, on regions of the system's virtual memory, which the leak
# checker does not count; tests/play/heap_life_test.cpp checks that a run of
# the game gives back all of it that the run took.
# Nothing registers itself from a static initialiser (static libraries drop
# objects nothing names): the application object names every part, such as
# the script interface of each layer, at start-up.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale)
# Scripts: Lua 5.2 (always by the name lua5.2: the plain name may be another
# Lua, whose headers luabind does not link with), luabind and Boost's headers
# (in the compiler's default path).
pkg_check_modules(LUA52 REQUIRED IMPORTED_TARGET lua5.2)
find_library(LUABIND_LIBRARY luabind REQUIRED)
tarmo_luabind_folders(${PROJECT_SOURCE_DIR}/engine/script ${PROJECT_SOURCE_DIR}/frontend/script)

target_link_libraries(tarmo_platform PUBLIC PkgConfig::SDL2 Threads::Threads)
target_link_libraries(tarmo_platform PUBLIC PkgConfig::SNDFILE PRIVATE PkgConfig::OPENAL)
target_link_libraries(tarmo_platform PRIVATE PkgConfig::FFMPEG)
target_link_libraries(tarmo_engine PUBLIC tarmo_platform ZLIB::ZLIB ${LUABIND_LIBRARY} PkgConfig::LUA52)
# luabind's symbols carry its C++11 configuration; Boost's bind placeholders
# stay in the global namespace as luabind expects.
target_compile_definitions(tarmo_engine PUBLIC LUABIND_USE_CXX11 BOOST_BIND_GLOBAL_PLACEHOLDERS)
target_link_libraries(tarmo_graphics PUBLIC tarmo_engine)
target_link_libraries(tarmo_path PUBLIC tarmo_engine)
target_link_libraries(tarmo_world PUBLIC tarmo_graphics tarmo_path)
target_link_libraries(tarmo_control PUBLIC tarmo_world)
target_link_libraries(tarmo_dialogs PUBLIC tarmo_graphics)
target_link_libraries(tarmo_frontend PUBLIC tarmo_dialogs tarmo_control)
target_link_libraries(tarmo_app PUBLIC tarmo_frontend)

# The program's heap replaces the global allocation operators. Every program
# that links the engine must take the object defining them even where nothing
# names it, or it would silently run on the C library heap.
target_link_options(tarmo_engine INTERFACE "LINKER:--require-defined=tarmo_heap_operators_replaced")
if(TARMO_SYSTEM_ALLOCATOR)
  target_compile_definitions(tarmo_engine PRIVATE TARMO_SYSTEM_ALLOCATOR)
endif()

# The sanitizer build keeps every library opened at run time loaded to the
# end (platform/loaded_libraries.cpp), in every program that links the
# platform, so that leak reports name the library each allocation came from.
if(TARMO_SANITIZE)
  target_compile_definitions(tarmo_platform PRIVATE TARMO_SANITIZE)
  target_link_options(tarmo_platform INTERFACE "LINKER:--require-defined=tarmo_libraries_stay_loaded")
endif()

# The interface texts are part of the program (resource TEXT_STRINGS 102).
include(cmake/embed.cmake)
tarmo_embed(tarmo_engine InterfaceTexts ${PROJECT_SOURCE_DIR}/data/texts/interface_texts.txt)
