// The panel picture compiled into the plug-in, decoded through the framework's image cache.

#include "FacadePicture.h"

// The resource exists only once the picture generator's output has been committed.
#if __has_include(<BinaryData.h>)
#include <BinaryData.h>
#define TESSARO_HAS_FACADE 1
#else
#define TESSARO_HAS_FACADE 0
#endif

namespace facade
{
bool isEmbedded()
{
    return TESSARO_HAS_FACADE != 0;
}

juce::Image loadPicture()
{
#if TESSARO_HAS_FACADE
    return juce::ImageCache::getFromMemory (BinaryData::facade_png, BinaryData::facade_pngSize);
#else
    return {};
#endif
}
} // namespace facade
