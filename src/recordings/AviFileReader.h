#pragma once
// Reads an AVI recording downloaded from the camera's SD card and hands out its chunks one at a time
// as StreamPackets: the frame timing from the main header, the picture size from the video stream's
// format, the movi list and the idx1 index. Without an index the next chunk is found by a byte scan.
//
// No lock and no thread of its own: the owner must not close, open, rewind or reopen the reader while
// another thread is inside ReadFrame. Sizes read from the file are bounded by what the file holds.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "net/StreamPacket.h"

// Where the reader stands, noted before the file handle is closed for a Save As.
struct AviFilePosition {
    int64_t offset = 0;         // byte offset of the file
    uint32_t indexPosition = 0;
};

// One 16-byte idx1 entry.
struct AviIndexEntry {
    uint32_t chunkId = 0;
    uint32_t flags = 0;
    uint32_t offset = 0;  // from the "movi" list type
    uint32_t size = 0;
};

class AviFileReader {
public:
    AviFileReader() = default;
    AviFileReader(const AviFileReader&) = delete;
    AviFileReader& operator=(const AviFileReader&) = delete;
    ~AviFileReader();

    // Opens and parses `path` (UTF-8); the position is left at the first chunk of the movi list.
    // 0 on failure (the reader is then closed; LastError() says why when a format check failed).
    int Open(const std::string& path);
    // Closes the file and frees the index; always 1.
    int Close();
    // Reads the chunk at the current position into a new packet and moves to the next chunk.
    // 0 (and *out empty) at the end of the file or on a chunk cut short.
    int ReadFrame(std::unique_ptr<StreamPacket>* out);
    // Back to the first chunk of movi; 0 when no file is open or no movi list was found.
    int Rewind();
    // Reopens `path` at `position` after the caller closed the handle (CloseFileHandle) for a Save As.
    // The headers, the index and the open flag of the earlier Open remain. 0 (the reader closed) when
    // the file cannot be opened.
    int OpenAt(const std::string& path, const AviFilePosition& position);

    // For a Save As: the current position, then closing the handle alone.
    bool HasFile() const { return file_ != nullptr; }
    AviFilePosition CurrentPosition() const;
    void CloseFileHandle();

    bool IsOpen() const { return open_ != 0; }
    int32_t LastError() const { return lastError_; }  // 0, -1 not RIFF, -2 not AVI
    uint32_t Width() const { return width_; }
    uint32_t Height() const { return height_; }
    uint32_t TotalFrames() const { return totalFrames_; }
    int32_t FramesPerSecond() const { return framesPerSecond_; }
    int32_t MillisecondsPerFrame() const { return msPerFrame_; }
    uint32_t MicrosecondsPerFrame() const { return usPerFrame_; }
    int64_t MoviStart() const { return moviStart_; }
    int64_t MoviEnd() const { return moviEnd_; }
    int32_t Duration() const { return duration_; }
    int32_t FramesRead() const { return framesRead_; }
    uint32_t IndexPosition() const { return indexPosition_; }
    const std::vector<AviIndexEntry>& Index() const { return index_; }
    const std::string& Path() const { return path_; }

private:
    enum class Level { Top, HeaderList, StreamList };
    bool OpenFile(const std::string& path);  // opens a regular file and notes its size
    void CloseFile();
    int64_t Tell() const;
    bool SeekTo(int64_t offset);
    bool ReadExact(void* buffer, size_t size);
    bool Peek4(uint32_t* value);
    void ParseChunks(int64_t start, int64_t size, Level level);
    void ReadMainHeader(int64_t dataOffset, uint32_t size);
    void ReadIndex(int64_t dataOffset, uint32_t size);
    void SeekNextFrame();

    int open_ = 0;
    FILE* file_ = nullptr;
    std::string path_;
    uint32_t riffId_ = 0, riffSize_ = 0, riffForm_ = 0;
    int32_t lastError_ = 0;
    uint32_t width_ = 0, height_ = 0;
    uint32_t totalFrames_ = 0;
    int32_t framesPerSecond_ = 0;
    int32_t msPerFrame_ = 0;
    uint32_t usPerFrame_ = 0;
    int64_t moviStart_ = 0;
    int64_t moviEnd_ = 0;
    int32_t duration_ = 0;
    int32_t framesRead_ = 0;
    std::vector<AviIndexEntry> index_;
    uint32_t indexPosition_ = 0;

    int64_t fileSize_ = 0;
    uint32_t streamType_ = 0;  // fccType of the last strh, for the following strf
};
