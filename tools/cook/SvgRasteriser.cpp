/*
 * Runs an external converter on an SVG, collects the PNG it writes to standard output and decodes
 * that into an RGBA32 surface. Rasterise drives the steps: RunAndCapture returns the complete
 * output, and SDL_image and SDL then decode and convert it in memory, with no temporary file.
 * Failures along the way are thrown as CookError.
 */
#include "tools/cook/SvgRasteriser.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <SDL2/SDL_image.h>

#include "tools/cook/CookError.h"

// POSIX leaves this declaration to the program; it is passed on so the child inherits our
// environment.
extern char** environ;

namespace cook {

namespace {

std::vector<unsigned char> RunAndCapture(const std::string& program, const std::filesystem::path& svg) {
    int fds[2];
    if (pipe(fds) != 0) {
        throw CookError(std::string("cannot create a pipe: ") + std::strerror(errno));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, the write end becomes standard output and both original descriptors are
    // closed.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[1]);

    std::string svgArg = svg.string();
    std::string programArg = program;
    std::string formatFlag = "--format=png";
    char* argv[] = {programArg.data(), formatFlag.data(), svgArg.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or the read loop would never see end of file.
    close(fds[1]);
    // posix_spawnp returns its error code directly, so the message uses that and not errno.
    if (spawned != 0) {
        close(fds[0]);
        throw CookError("cannot run " + program + ": " + std::strerror(spawned));
    }

    // Drain the pipe before waiting: a child with more output than the pipe holds would block, and
    // waitpid would never return.
    std::vector<unsigned char> out;
    unsigned char buffer[65536];
    for (;;) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n > 0) {
            out.insert(out.end(), buffer, buffer + n);
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    close(fds[0]);

    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw CookError(svg.string() + ": " + program + " failed to rasterise it");
    }
    return out;
}

}  // namespace

Surface MakeRgbaSurface(int w, int h) {
    Surface surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    if (!surface) {
        throw CookError(std::string("cannot allocate a surface: ") + SDL_GetError());
    }
    return surface;
}

Surface SvgRasteriser::Rasterise(const std::filesystem::path& svg) const {
    const std::vector<unsigned char> png = RunAndCapture(program, svg);
    // Reads the bytes in place, so png has to outlive the decoding. The 1 below makes IMG_Load_RW
    // close the stream.
    SDL_RWops* rw = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
    Surface decoded(IMG_Load_RW(rw, 1));
    if (!decoded) {
        throw CookError(svg.string() + ": cannot decode the rasterised image: " + IMG_GetError());
    }
    Surface rgba(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) {
        throw CookError(svg.string() + ": cannot convert to RGBA: " + SDL_GetError());
    }
    return rgba;
}

}  // namespace cook
