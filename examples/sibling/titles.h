/*
 * A sibling library: a look-up provider that answers album look-ups by title from a small table of its own, with no
 * service behind it. An application starts it with the manager handle after starting the manager, and stops it before
 * stopping the manager.
 */
#ifndef EXAMPLE_TITLES_H
#define EXAMPLE_TITLES_H

#include "mervo/manager.h"

#if defined(_WIN32)
#define TITLES_API __declspec(dllexport)
#else
#define TITLES_API __attribute__((visibility("default")))
#endif

/* The name under which the provider's look-ups are found, besides the look-up interface's own. */
#define TITLES_LOOKUP_INTERFACE "example_titles"

/* Registers the provider. Answers 0, or what the manager answered. */
TITLES_API mervo_result titles_start(mervo_manager_handle manager);

/* Withdraws it. Every look-up and answer of the provider must have been released first. */
TITLES_API mervo_result titles_stop(void);

#endif
