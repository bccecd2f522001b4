/*
 * Asks the exit question in a window built from three lettered pictures, one for the question and
 * one for each answer. The window stays hidden while the pictures load, because their sizes decide
 * its layout; if one of them is missing, everything made so far is released and the system's
 * message box asks instead. Once laid out, the same rectangles serve both for drawing and for
 * telling which answer a click hit. An event loop then runs until something settles the answer,
 * and the window's resources are released before returning.
 */
#include "desktop/leave_question.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <string>

#include "tools/make_assets/host_words.h"
#include "tools/make_assets/number_words.h"

namespace bridge {
namespace {

constexpr SDL_Color kGround{248, 187, 208, 255};  // the popups' pink
constexpr SDL_Color kEdge{206, 147, 216, 255};    // the bars' lilac
constexpr int kMargin = 32;
constexpr int kEdgeWidth = 4;

/// A picture of the pack as a texture of `renderer`, with its size; empty when it cannot be read.
struct Picture {
    // A plain handle with no destructor: copies share the same texture, and `release` in
    // askInAWindow destroys it.
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
};

// When only the texture fails, the size is still filled in, so callers must test `texture` and not
// the size.
Picture load(SDL_Renderer* renderer, const std::string& path) {
    Picture picture;
    SDL_Surface* surface = IMG_Load(path.c_str());
    if (!surface) return picture;
    picture.texture = SDL_CreateTextureFromSurface(renderer, surface);
    // The size has to be read before the surface is freed; the texture keeps its own copy of the
    // pixels.
    picture.width = surface->w;
    picture.height = surface->h;
    SDL_FreeSurface(surface);
    return picture;
}

/// The system's own message box, with the same words: X core fonts may not draw every script,
/// but it still asks.
LeaveAnswer askInAMessageBox(int language, std::string& error) {
    const std::string stay(host_words::word(language, host_words::Word::Stay));
    const std::string leave(host_words::word(language, host_words::Word::Leave));
    const std::string question(host_words::word(language, host_words::Word::Question));
    // The buttons hold only pointers into the strings above, which must therefore outlive the
    // SDL_ShowMessageBox call.
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, stay.c_str()},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, leave.c_str()},
    };
    const SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION, nullptr, "Miravelle", question.c_str(),
                                 SDL_arraysize(buttons),     buttons, nullptr};
    // SDL leaves -1 here when the box is closed without a button, and everything except 1 counts
    // as Stay.
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        error = SDL_GetError();
        return LeaveAnswer::NotAsked;
    }
    return pressed == 1 ? LeaveAnswer::Leave : LeaveAnswer::Stay;
}

// The right and bottom edges lie outside: a box at x 66 with width 150 takes 66 to 215.
bool inside(const SDL_Rect& box, int x, int y) {
    const SDL_Point point{x, y};
    return SDL_PointInRect(&point, &box) == SDL_TRUE;
}

}  // namespace

LeaveAnswer askInAWindow(int language, const std::string& assetDir, std::string& error) {
    // Languages count from 1 and the table from 0, so 0 is raised to 1 and reads the first entry.
    language = std::clamp(language, 1, int(host_words::kLanguages.size()));
    const auto& script = number_words::kLanguages[std::size_t(language - 1)];
    const std::string code(script.code);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return LeaveAnswer::NotAsked;
    }
    // The largest pictures come first: the window is sized to what they need.
    SDL_Window* window = SDL_CreateWindow("Miravelle", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, 64, 64, SDL_WINDOW_HIDDEN);
    // A failed window gives a null renderer, then three empty pictures, and so ends in the message
    // box below.
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (renderer) SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    // "pack" becomes "pack/", while an empty folder stays empty and keeps the paths relative.
    const std::string folder = assetDir + (assetDir.empty() || assetDir.back() == '/' ? "" : "/");
    const auto lettered = [&](const char* word) {
        return renderer ? load(renderer, folder + "desktop/Exit_" + word + "_" + code + ".png")
                        : Picture{};
    };
    const Picture question = lettered("Question");
    const Picture stay = lettered("Stay");
    const Picture leave = lettered("Leave");
    // Textures go before their renderer, since destroying a renderer also frees its textures and
    // would leave these handles dangling.
    const auto release = [&] {
        for (const Picture& p : {question, stay, leave}) {
            if (p.texture) SDL_DestroyTexture(p.texture);
        }
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
    };
    if (!question.texture || !stay.texture || !leave.texture) {
        release();
        return askInAMessageBox(language, error);
    }

    // With a 400 wide question and answers of 150 and 170, the answers need 352 with the gap
    // between them, so the question wins: 400 + 64 = 464.
    const int width = std::max(question.width, stay.width + leave.width + kMargin) + 2 * kMargin;
    const int height = kMargin + question.height + kMargin + stay.height + kMargin;
    SDL_SetWindowSize(window, width, height);
    // Centred again, because the first centring was for the 64 by 64 window and resizing does not
    // recentre it.
    SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    SDL_SetWindowResizable(window, SDL_FALSE);
    // The answers read in the language's direction: no first, yes after it.
    const int buttonsY = height - kMargin - stay.height;
    // Half a margin each side of the middle: at width 464 and a 150 wide first answer, it spans 66
    // to 216 and the second starts at 248, 32 further on.
    const int firstX = width / 2 - kMargin / 2 - stay.width;
    const int secondX = width / 2 + kMargin / 2;
    const SDL_Rect stayBox{script.rightToLeft ? secondX : firstX, buttonsY, stay.width,
                           stay.height};
    const SDL_Rect leaveBox{script.rightToLeft ? firstX : secondX, buttonsY, leave.width,
                            leave.height};
    const SDL_Rect questionBox{(width - question.width) / 2, kMargin, question.width,
                               question.height};
    // The whole window is cleared in the edge colour and the ground is filled 4 units in, which
    // leaves the border showing.
    const auto draw = [&] {
        SDL_SetRenderDrawColor(renderer, kEdge.r, kEdge.g, kEdge.b, 255);
        SDL_RenderClear(renderer);
        const SDL_Rect ground{kEdgeWidth, kEdgeWidth, width - 2 * kEdgeWidth,
                              height - 2 * kEdgeWidth};
        SDL_SetRenderDrawColor(renderer, kGround.r, kGround.g, kGround.b, 255);
        SDL_RenderFillRect(renderer, &ground);
        SDL_RenderCopy(renderer, question.texture, nullptr, &questionBox);
        SDL_RenderCopy(renderer, stay.texture, nullptr, &stayBox);
        SDL_RenderCopy(renderer, leave.texture, nullptr, &leaveBox);
        SDL_RenderPresent(renderer);
    };
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    draw();

    LeaveAnswer answer = LeaveAnswer::NotAsked;
    SDL_Event event;
    // NotAsked doubles as "still waiting"; it survives the loop only when SDL_WaitEvent itself
    // fails.
    while (answer == LeaveAnswer::NotAsked && SDL_WaitEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                answer = LeaveAnswer::Stay;
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) answer = LeaveAnswer::Stay;
                // Nothing repaints on a timer, so a window uncovered again has to be drawn here.
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED) draw();
                break;
            case SDL_KEYDOWN: {
                const SDL_Keycode key = event.key.keysym.sym;
                if (key == SDLK_ESCAPE || key == SDLK_BACKSPACE || key == SDLK_AC_BACK) {
                    answer = LeaveAnswer::Stay;
                } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
                    answer = LeaveAnswer::Leave;
                }
                break;
            }
            case SDL_MOUSEBUTTONUP:
                // Only the release counts, wherever the press began; a release outside both
                // answers leaves the question open.
                if (event.button.button != SDL_BUTTON_LEFT) break;
                if (inside(stayBox, event.button.x, event.button.y)) answer = LeaveAnswer::Stay;
                if (inside(leaveBox, event.button.x, event.button.y)) answer = LeaveAnswer::Leave;
                break;
            default:
                break;
        }
    }
    release();
    if (answer == LeaveAnswer::NotAsked) error = SDL_GetError();
    return answer;
}

}  // namespace bridge
