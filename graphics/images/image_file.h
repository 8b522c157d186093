#pragma once
// Image files into sprites. Still pictures (BMP, PSD, GIF, PCX, TGA) are
// recognised by their content; FLIC animations and AVI clips by a name
// ending in flc or avi, read from disk only, one frame per request. The
// sprite's pixels come out in the display's format (display_format.h):
// IMG_KeyBlack for pictures without alpha, IMG_Alpha with alpha,
// IMG_KeyFirstPixel for GIF and FLIC pictures (graphics/images/decoded_image.h).
#include <cstddef>
#include <cstdint>

class sprite;
struct decoded_image;

// A new sprite owned by the caller, or null. frame selects the frame of an
// animation; frameCount, when given, receives the number of frames of the
// source (1 for a still picture, and also when nothing loaded).
sprite *LoadImageFile(const char *name, int frame, const char *archive, int *frameCount);
// Closes the open FLIC animation and AVI clip.
void CloseImageStreams();

sprite *LoadBmp(const uint8_t *file, std::size_t size);
sprite *LoadPsd(const uint8_t *file, std::size_t size);
sprite *LoadPcx(const uint8_t *file, std::size_t size);
sprite *LoadTga(const uint8_t *file, std::size_t size);
sprite *LoadGif(const uint8_t *file, std::size_t size);
// A packed bitmap: the info header, then the pixels; size is the bytes the
// buffer holds.
sprite *SpriteFromDib(const uint8_t *dib, std::size_t size);

sprite *LoadFlcFrame(const char *name, int frame, const char *archive, int *frameCount);
sprite *LoadAviFrame(const char *name, int frame, const char *archive, int *frameCount);

// A decoded picture as a new sprite (null when memory runs out).
sprite *SpriteFromImage(const decoded_image &img, const char *name);
