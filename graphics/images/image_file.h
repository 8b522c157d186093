#pragma once
// Image files into sprites. Still pictures (BMP, PSD, GIF, PCX, TGA) are
// recognised by their content; FLIC animations and AVI clips by a name
// ending in flc or avi, read from disk only, one frame per request. The
// sprite's pixels come out in the display's format (display_format.h):
// IMG_KeyBlack for pictures without alpha, IMG_Alpha with alpha,
// IMG_KeyFirstPixel for GIF and FLIC pictures (graphics/images/decoded_image.h).
#include <cstddef>
#include <cstdint>
#include <memory>

class sprite;
struct decoded_image;

// A new sprite, or null. frame selects the frame of an
// animation; frameCount, when given, receives the number of frames of the
// source (1 for a still picture, and also when nothing loaded).
std::unique_ptr<sprite> LoadImageFile(const char *name, int frame, const char *archive, int *frameCount);
// Closes the open FLIC animation and AVI clip.
void CloseImageStreams();

std::unique_ptr<sprite> LoadBmp(const uint8_t *file, std::size_t size);
std::unique_ptr<sprite> LoadPsd(const uint8_t *file, std::size_t size);
std::unique_ptr<sprite> LoadPcx(const uint8_t *file, std::size_t size);
std::unique_ptr<sprite> LoadTga(const uint8_t *file, std::size_t size);
std::unique_ptr<sprite> LoadGif(const uint8_t *file, std::size_t size);
// A packed bitmap: the info header, then the pixels; size is the bytes the
// buffer holds.
std::unique_ptr<sprite> SpriteFromDib(const uint8_t *dib, std::size_t size);

std::unique_ptr<sprite> LoadFlcFrame(const char *name, int frame, const char *archive, int *frameCount);
std::unique_ptr<sprite> LoadAviFrame(const char *name, int frame, const char *archive, int *frameCount);

// A decoded picture as a new sprite (null when memory runs out).
std::unique_ptr<sprite> SpriteFromImage(const decoded_image &img, const char *name);
