/* What every public header needs: the marks of an exported name and of C linkage. */
#ifndef MERVO_API_H
#define MERVO_API_H

#if !defined(_WIN32)
#define MERVO_API __attribute__((visibility("default")))
#elif defined(MERVO_NO_IMPORT) /* the library itself, and whatever links its code statically */
#define MERVO_API
#else
#define MERVO_API __declspec(dllimport)
#endif

#ifdef __cplusplus
#define MERVO_BEGIN_DECLARATIONS extern "C" {
#define MERVO_END_DECLARATIONS }
#else
#define MERVO_BEGIN_DECLARATIONS
#define MERVO_END_DECLARATIONS
#endif

#endif
