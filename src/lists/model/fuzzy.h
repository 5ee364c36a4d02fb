// Fuzzy matching of list texts, one piece of code for both models: a word index over the normal forms of the
// elements' texts, and the search that scores the candidates of a query's first words. Each model keeps the normal
// forms of its texts, so that a query normalises only itself.
#pragma once

#include <cstdint>

#include "lists/normaliser/list_text.h"
#include "runtime/containers/hashtable.h"
#include "runtime/containers/vector.h"
#include "runtime/core/memory.h"
#include "runtime/core/result.h"
#include "runtime/text/similarity.h"
#include "runtime/text/string.h"

namespace vorn::lists::fuzzy {

// A search compares the candidates of this many words of the query at most.
inline constexpr uint32_t most_words = 4;
// Less than this is no match.
inline constexpr uint32_t least_score = 10;
// Nothing can do better: the search ends.
inline constexpr uint32_t perfect_score = 100;

// The elements under one normalised word, in the order of indexing.
template <class E>
struct Word {
    Vector<E> elements;
};

template <class E>
using WordIndex = Table<Owned<Word<E>>>;

// The normal form of a text; none for a text that has no words (one with a character outside UTF-16's single units,
// or with nothing left after normalising).
inline vorn_result normal_form(const char* text, Block<char>* normal) {
    Block<char> made;
    const vorn_result result = vorn_lists_text_normalize(text, made.out());
    if (result == failure(Package::string, Message::invalid_utf8)) {
        *normal = Block<char>();
        return ok;
    }
    if (result != ok) return result;
    *normal = vorn_string_is_empty(made.get()) ? Block<char>() : std::move(made);
    return ok;
}

// Calls `each(word, &stop)` for the words of a normal form, split at spaces, until one fails or sets `stop`.
template <class Each>
vorn_result each_word(const char* text, Each each) {
    if (vorn_string_is_empty(text)) return ok;
    Block<char> copy(vorn_string_dup(text));
    if (!copy) return failure(Package::lists, Message::out_of_memory);
    char* cursor = copy.get();
    bool stop = false;
    while (*cursor && !stop) {
        char* word = cursor;
        while (*cursor && *cursor != ' ') ++cursor;
        if (*cursor) *cursor++ = 0;
        if (!*word) continue;
        if (const vorn_result result = each(static_cast<const char*>(word), &stop)) return result;
    }
    return ok;
}

// Files the element under each word of a normal form (NULL has none), once per word as long as an element's texts
// are indexed one after another.
template <class E>
vorn_result index_words(WordIndex<E>& index, E* element, const char* normal) {
    return each_word(normal, [&](const char* word, bool*) -> vorn_result {
        if (Word<E>* there = index.find(word)) {
            const uint32_t count = there->elements.size();
            if (count != 0 && there->elements.at(count - 1) == element) return ok;
            return there->elements.add(element);
        }
        Owned<Word<E>> box = create<Word<E>>();
        if (!box) return failure(Package::lists, Message::out_of_memory);
        if (const vorn_result result = box->elements.add(element)) return result;
        return index.insert(word, std::move(box));
    });
}

// The best candidate so far, scored against the query's normal form.
template <class E>
struct Best {
    const char* query;
    E* element = nullptr;
    uint32_t score = 0;
    bool preferred = false;

    // A score above the best wins; an equal one only for a preferred candidate over a best that is not. True once
    // nothing can do better.
    bool offer(E* candidate, const char* normal, bool preferred_candidate = false) {
        if (!normal) return false;
        const uint32_t scored = vorn_string_similarity(normal, query, false, nullptr, nullptr);
        const bool wins = scored > score || (element && scored == score && !preferred && preferred_candidate);
        if (scored >= least_score && wins) {
            element = candidate;
            score = scored;
            preferred = preferred_candidate;
        }
        return scored >= perfect_score;
    }
};

// Searches the word index for a query in normal form: the candidates of its first words, word by word, each offered
// through `offer(element, best)`, which answers true once the score is perfect. A word that the index does not hold
// ends the search. Without a best, the answer is the index's not-found status when a word was missing, else the
// lists' own.
template <class E, class Offer>
vorn_result search(const WordIndex<E>& index, const char* query, Offer offer, uint32_t* score, E** found) {
    Best<E> best{query};
    vorn_result ended = status(Package::lists, Message::not_found);
    uint32_t taken = 0;
    const vorn_result walked = each_word(query, [&](const char* word, bool* stop) -> vorn_result {
        Word<E>* entry = index.find(word);
        if (!entry) {
            ended = container::absent;
            *stop = true;
            return ok;
        }
        bool perfect = false;
        for (E* element : entry->elements.span()) {
            if ((perfect = offer(element, best))) break;
        }
        *stop = perfect || ++taken == most_words;
        return ok;
    });
    if (walked != ok) return walked;
    if (!best.element) return ended;
    set_if_wanted(score, best.score);
    *found = best.element;
    return ok;
}

}  // namespace vorn::lists::fuzzy
