// The PNG and JPEG writer, compiled here from its single header for the tools and the tests that
// save pictures. The program itself never writes an image. Its build leaves out the sanitizer's
// check of left shifts, which the JPEG writer makes of negative values (see CMakeLists.txt).
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
