// SPDX-License-Identifier: GPL-3.0-or-later
#include "database_writer.h"

#include <array>
#include <cstddef>
#include <memory>

#include "block_writer.h"
#include "db/layout.h"
#include "name_tree.h"
#include "random.h"

namespace tolmir::gen {
namespace {

void putNumber(unsigned char* at, std::uint32_t value) {
    at[0] = static_cast<unsigned char>(value & 0xFF);
    at[1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

// Fills a value group as the host leaves them: mostly zero, often the special value that
// the rewrite clears, sometimes its near misses and other values.
void fillValueGroup(Random& rng, unsigned char* group, std::size_t size) {
    std::uint32_t kind = static_cast<std::uint32_t>(rng.below(100));
    for (std::size_t i = 0; i < size; ++i) group[i] = 0;
    if (kind < 75) return;
    if (kind < 87) {
        group[size - 1] = 2;  // 00 00 00 02 or 00 00 02
    } else if (kind < 91) {
        group[0] = 2;
    } else if (kind < 94) {
        group[size - 2] = 2;
    } else {
        for (std::size_t i = 0; i < size; ++i) group[i] = rng.byte();
    }
}

// Chooses the names that counted fields hold. Without --zero-count every name but the
// root comes first once, while records are left; after that, popular names come often.
class NamePicker {
  public:
    NamePicker(Random& rng, std::size_t nameCount, bool zeroCount, std::size_t recordsTotal)
        : rng_(rng), nameCount_(nameCount), recordsLeft_(recordsTotal) {
        for (std::size_t k = 2; k <= nameCount; ++k) used_.push_back(static_cast<std::uint32_t>(k));
        rng_.shuffle(used_);
        if (zeroCount && used_.size() > 1) used_.resize(used_.size() - (used_.size() + 7) / 8);
        pending_ = used_;
    }

    bool hasNames() const { return !used_.empty(); }

    // Called once per ordinary record before its fields are picked.
    void nextRecord() {
        if (recordsLeft_ > 0) --recordsLeft_;
        forceFirst_ = !pending_.empty() && (pending_.size() > recordsLeft_ || rng_.below(2) == 0);
    }

    // A name for the first field of an ordinary record.
    std::uint32_t first() {
        if (forceFirst_) {
            std::uint32_t k = pending_.back();
            pending_.pop_back();
            return k;
        }
        return popular();
    }

    std::uint32_t popular() {
        double u = rng_.fraction();
        auto index = static_cast<std::size_t>(static_cast<double>(used_.size()) * u * u * u);
        return used_[index < used_.size() ? index : used_.size() - 1];
    }

    // Anything a deleted record may still hold, including numbers above the name count.
    std::uint32_t anything() {
        if (nameCount_ < layout::maxNameCount && rng_.below(8) == 0)
            return static_cast<std::uint32_t>(nameCount_ + 1 +
                                              rng_.below(layout::maxNameCount - nameCount_));
        return static_cast<std::uint32_t>(1 + rng_.below(nameCount_));
    }

  private:
    Random& rng_;
    std::size_t nameCount_;
    std::size_t recordsLeft_;
    std::vector<std::uint32_t> used_;
    std::vector<std::uint32_t> pending_;
    bool forceFirst_ = false;
};

struct RecordShape {
    std::size_t size;
    std::size_t markOffset;
    const std::size_t* fields;
    std::size_t fieldCount;
    const std::size_t* groups4;
    std::size_t groups4Count;
    const std::size_t* groups3;
    std::size_t groups3Count;
    std::uint32_t firstFieldChance;  // per million, for fields after the first two
    std::uint32_t secondFieldChance;
    std::uint32_t otherFieldChance;
};

const RecordShape individualShape = {layout::individualRecordSize,
                                     layout::individualMarkOffset,
                                     layout::individualNameFields,
                                     std::size(layout::individualNameFields),
                                     layout::individualValueGroups4,
                                     std::size(layout::individualValueGroups4),
                                     layout::individualValueGroups3,
                                     std::size(layout::individualValueGroups3),
                                     930000,
                                     120000,
                                     25000};

const RecordShape marriageShape = {layout::marriageRecordSize,
                                   layout::marriageMarkOffset,
                                   layout::marriageNameFields,
                                   std::size(layout::marriageNameFields),
                                   layout::marriageValueGroups4,
                                   std::size(layout::marriageValueGroups4),
                                   layout::marriageValueGroups3,
                                   std::size(layout::marriageValueGroups3),
                                   880000,
                                   850000,
                                   40000};

unsigned char ordinaryMark(Random& rng) {
    static const std::array<unsigned char, 6> others = {'d', 'M', 'F', '*', 1, 'X'};
    std::uint32_t kind = static_cast<std::uint32_t>(rng.below(100));
    if (kind < 75) return 0;
    if (kind < 90) return ' ';
    return others[rng.below(others.size())];
}

void fillRecord(Random& rng, NamePicker& picker, const RecordShape& shape, std::size_t nameCount,
                bool aboveCount, unsigned char* record, std::vector<std::uint32_t>* usage) {
    bool hasOthers = rng.below(2) == 0;
    for (std::size_t i = 0; i < shape.size; ++i) record[i] = hasOthers ? rng.byte() : 0;
    for (std::size_t i = 0; i < shape.groups4Count; ++i)
        fillValueGroup(rng, record + shape.groups4[i], 4);
    for (std::size_t i = 0; i < shape.groups3Count; ++i)
        fillValueGroup(rng, record + shape.groups3[i], 3);

    bool deleted = rng.below(50) == 0;
    record[shape.markOffset] = deleted ? layout::deletedMark : ordinaryMark(rng);
    if (!deleted) picker.nextRecord();
    for (std::size_t f = 0; f < shape.fieldCount; ++f) {
        std::uint32_t chance = f == 0   ? shape.firstFieldChance
                               : f == 1 ? shape.secondFieldChance
                                        : shape.otherFieldChance;
        std::uint32_t value = 0;
        bool filled = rng.perMillion(chance) || (f == 0 && !deleted && picker.hasNames());
        if (deleted) {
            if (filled) value = picker.anything();
        } else if (filled && picker.hasNames()) {
            value = f == 0 ? picker.first() : picker.popular();
        }
        putNumber(record + shape.fields[f], value);
        if (!deleted && value >= 1 && value <= nameCount) ++(*usage)[value];
    }
    if (!deleted && aboveCount && nameCount < layout::maxNameCount && rng.below(200) == 0) {
        auto value =
            static_cast<std::uint32_t>(nameCount + 1 + rng.below(layout::maxNameCount - nameCount));
        std::size_t f = rng.below(shape.fieldCount);
        std::uint32_t old = record[shape.fields[f]] | (record[shape.fields[f] + 1] << 8);
        if (old >= 1 && old <= nameCount) --(*usage)[old];
        putNumber(record + shape.fields[f], value);
    }
}

Status writeRecordFile(FileSystem& fs, const std::string& path, const RecordShape& shape,
                       long count, Random& rng, NamePicker& picker, std::size_t nameCount,
                       bool aboveCount, std::vector<std::uint32_t>* usage) {
    std::unique_ptr<BlockWriter> out;
    Status s = BlockWriter::create(fs, path, &out);
    if (!s) return s;
    std::vector<unsigned char> record(shape.size);
    std::string header = headerText(count);
    for (std::size_t i = 0; i < shape.size; ++i)
        record[i] = i < header.size() ? static_cast<unsigned char>(header[i]) : rng.byte();
    s = out->write(record.data(), record.size());
    for (long r = 1; s && r <= count; ++r) {
        fillRecord(rng, picker, shape, nameCount, aboveCount, record.data(), usage);
        s = out->write(record.data(), record.size());
    }
    Status closed = out->close();
    return s ? closed : s;
}

}  // namespace

std::vector<GeneratedName> makeNames(std::uint64_t seed, long count, bool realSurnames) {
    Random rng = Random::stream(seed, namesStream);
    std::vector<GeneratedName> names;
    names.reserve(static_cast<std::size_t>(count) + 1);
    names.push_back({});
    names.push_back(makeRootName(rng));
    while (static_cast<long>(names.size()) <= count)
        names.push_back(makeSurname(rng, names, SurnameMix{count, realSurnames}));
    return names;
}

Status writeNameFile(FileSystem& fs, const std::string& path,
                     const std::vector<GeneratedName>& names, std::uint64_t seed) {
    Random rng = Random::stream(seed, nameFileStream);
    std::vector<std::string> texts;
    texts.reserve(names.size());
    for (const GeneratedName& n : names) texts.push_back(n.text);
    NameLinks links = buildNameTree(texts);

    std::unique_ptr<BlockWriter> out;
    Status s = BlockWriter::create(fs, path, &out);
    if (!s) return s;
    s = out->write(headerText(static_cast<long>(names.size()) - 1));
    std::array<unsigned char, layout::nameRecordSize> record{};
    for (std::size_t k = 1; s && k < names.size(); ++k) {
        record.fill(0);
        putNumber(record.data() + layout::nameLeftLinkOffset, links.left[k]);
        putNumber(record.data() + layout::nameRightLinkOffset, links.right[k]);
        const std::string& text = names[k].text;
        unsigned char* field = record.data() + layout::nameFieldOffset;
        for (std::size_t i = 0; i < text.size() && i < layout::nameFieldLength; ++i)
            field[i] = static_cast<unsigned char>(text[i]);
        // Leftovers of an earlier, longer name behind the ending 0.
        if (text.size() + 2 < layout::nameFieldLength && rng.below(30) == 0) {
            for (std::size_t i = text.size() + 1; i < layout::nameFieldLength; ++i)
                field[i] = static_cast<unsigned char>('A' + rng.below(26));
        }
        s = out->write(record.data(), record.size());
    }
    Status closed = out->close();
    return s ? closed : s;
}

Status writeRecordFiles(FileSystem& fs, const std::string& individualPath,
                        const std::string& marriagePath, const GenOptions& options,
                        std::size_t nameCount, std::vector<std::uint32_t>* usage) {
    Random rng = Random::stream(options.seed, recordsStream);
    usage->assign(nameCount + 1, 0);
    // Deleted records take no name from the pending list; about a fiftieth are deleted.
    auto records = static_cast<std::size_t>(options.individuals + options.marriages);
    NamePicker picker(rng, nameCount, options.zeroCount, records - records / 25);
    Status s = writeRecordFile(fs, individualPath, individualShape, options.individuals, rng,
                               picker, nameCount, options.aboveCount, usage);
    if (!s) return s;
    return writeRecordFile(fs, marriagePath, marriageShape, options.marriages, rng, picker,
                           nameCount, options.aboveCount, usage);
}

}  // namespace tolmir::gen
