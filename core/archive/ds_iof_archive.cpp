/*
 * Builds GUIDs and lists of resource records from the stream's basic reads, checking a list's
 * count against the bytes left before looping over it.
 */
#include "core/archive/ds_iof_archive.h"

void DS_IOF_Archive::ReadGuid(GUID& guid) {
  zkw_string text;
  io_->ReadWideString(text);
  guid = GUID::Parse(text);
}

void DS_IOF_Archive::ReadResourceRecordList(std::vector<ResourceDataRecord>& out, FileBound bound) {
  uint32_t count = 0;
  io_->ReadDword(count);
  // The smallest record is 16 bytes: id, empty module, size 0, empty path.
  constexpr uint64_t kMinRecord = 16;
  if (!io_->CountFits(count, kMinRecord)) return;
  // A record cut short is still appended with what it had read; the failed stream then ends the
  // loop.
  for (uint32_t i = 0; i < count && !io_->Failed(); ++i) {
    ResourceDataRecord record;
    io_->ReadResourceRecord(record, bound);
    out.push_back(std::move(record));
  }
}
