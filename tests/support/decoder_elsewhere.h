#pragma once

// A decoder elsewhere as the page's picture worker is one: it keeps the files it is handed and
// answers only when the test says, with the picture decodePictureBytes makes of the bytes and
// its facts as the worker's message carries them (web/picture_answer.h).

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <vector>

#include "engine/render/picture_loader.h"
#include "web/picture_answer.h"

class DecoderElsewhere final : public eng::PictureDecoderElsewhere {
public:
    using Answer = std::function<void(std::uint64_t ticket, eng::DecodedPicture&& picture)>;

    explicit DecoderElsewhere(int capacity) : m_capacity(capacity) {}
    bool start(std::uint64_t ticket, std::span<const unsigned char> file, int sideLimit) override {
        if (refusing) return false;
        handed[ticket] = std::vector<unsigned char>(file.begin(), file.end());
        sideLimits.push_back(sideLimit);
        return true;
    }
    int capacity() const override { return m_capacity; }

    /// Decodes the oldest file handed out and gives `answer` its picture; its ticket.
    std::uint64_t answerOldest(const Answer& answer) {
        const auto oldest = handed.begin();
        const std::uint64_t ticket = oldest->first;
        eng::DecodedPicture picture = eng::decodePictureBytes(oldest->second);
        picture.facts = web::factsFromNumbers(web::factsToNumbers(picture.facts).data());
        handed.erase(oldest);
        ++answered;
        answer(ticket, std::move(picture));
        return ticket;
    }

    std::map<std::uint64_t, std::vector<unsigned char>> handed;
    std::vector<int> sideLimits;
    int answered = 0;
    bool refusing = false;

private:
    int m_capacity;
};
