# Which library depends on which, and on what outside the project.
# The layering: platform <- engine <- graphics <- world <- control
#               <- dialogs <- frontend.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale)

target_link_libraries(tarmo_platform PUBLIC PkgConfig::SDL2 Threads::Threads)
target_link_libraries(tarmo_platform PUBLIC PkgConfig::SNDFILE PRIVATE PkgConfig::OPENAL)
target_link_libraries(tarmo_platform PRIVATE PkgConfig::FFMPEG)
target_link_libraries(tarmo_engine PUBLIC tarmo_platform ZLIB::ZLIB)
target_link_libraries(tarmo_graphics PUBLIC tarmo_engine)
target_link_libraries(tarmo_world PUBLIC tarmo_graphics)
target_link_libraries(tarmo_control PUBLIC tarmo_world)
target_link_libraries(tarmo_dialogs PUBLIC tarmo_graphics)
target_link_libraries(tarmo_frontend PUBLIC tarmo_dialogs tarmo_control)
