// The one road for writing into a user's folders: each row either writes
// exactly where it should, or refuses with a reason that names the path,
// and every file it should not touch keeps its bytes.
#include "helpers/files/UserFileWrite.h"

#include "helpers/text/Utf8.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <utility>
#include <vector>

using testsupport::MakeDirs;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;
using O = UserFileWriteResult::Outcome;

namespace {

// One row's folders: the project `proj` and a folder `out` beside it.
struct Place {
    TempDir dir;
    std::vector<std::function<void()>> undo; // run before the folder goes

    // Both sides of the project border exist before a row prepares anything, so a write aimed at
    // out cannot fail merely because the folder is missing.
    Place()
    {
        MakeDirs(dir.file("proj/spec"));
        MakeDirs(dir.file("out"));
    }
    // A destructor's body runs before its members are destroyed, so the folder is still there
    // while the steps run. They run newest first, each undone before what it was built on. An
    // immutable flag left on, or a tmpfs left mounted, would keep the temporary folder from being
    // deleted.
    ~Place()
    {
        for (auto it = undo.rbegin(); it != undo.rend(); ++it)
            (*it)();
    }
    // The same relative name in two forms: a std::string for the POSIX calls of the setup, and a
    // wxString for the functions under test.
    std::string p(const std::string& name) const { return dir.file(name); }
    wxString w(const std::string& name) const { return dir.wfile(name); }
    wxString root() const { return dir.wfile("proj"); }

    // Expects no file at the path unless the caller passes another OnDisk. Fields not set here,
    // such as makeFolders and atLink, keep the defaults of the struct, and rows change them on the
    // returned request.
    UserFileWrite InProject(const std::string& name, const std::string& bytes, OnDisk onDisk = OnDisk::Absent) const
    {
        UserFileWrite write;
        write.path = w(name);
        write.bytes = bytes;
        write.place = WritePlace::InProject;
        write.root = root();
        write.onDisk = onDisk;
        return write;
    }
    // A stamp as the caller would have taken it when it read the file.
    UserFileWrite Rewrite(const std::string& name, const std::string& bytes) const
    {
        UserFileWrite write = InProject(name, bytes, OnDisk::AsStamped);
        // Taken at the moment of this call, from the bytes then on disk. A row that plays an
        // outside change has to make it after calling Rewrite; made before, the change would be
        // part of the stamp and the write would go through.
        write.stamp = DiskStamp::Of(w(name), ReadBytes(p(name)));
        return write;
    }

    // Root ignores permission bits: an immutable file or folder stands for
    // one the user may not change. False when the file system has no such
    // flag.
    bool Immutable(const std::string& name)
    {
        if (!SetImmutable(p(name), true))
            return false;
        // Queued only once the flag is really set. The step holds this, so a Place must not be
        // copied or moved while steps are waiting.
        undo.push_back([this, name] { SetImmutable(p(name), false); });
        return true;
    }
    // A small tmpfs at `name` (made in the project); read-only after
    // `files` are put in when `readOnly`.
    bool Mount(const std::string& name, const char* options, bool readOnly,
               const std::vector<std::pair<std::string, std::string>>& files)
    {
        MakeDirs(p(name));
        // Mounting normally needs root. On failure nothing is queued, and the caller turns the
        // false into a skipped row.
        if (mount("tmpfs", p(name).c_str(), "tmpfs", 0, options) != 0)
            return false;
        // Queued before the files and the remount, so a tmpfs whose read-only step fails is
        // unmounted all the same. MNT_DETACH takes it out of the tree at once, even if something
        // in it is still open.
        undo.push_back([this, name] { umount2(p(name).c_str(), MNT_DETACH); });
        for (const auto& [file, bytes] : files)
            WriteBytes(p(name + "/" + file), bytes);
        // Files cannot be put into a read-only file system, so the mount starts writable and is
        // switched afterwards. Without readOnly the second mount call is never reached and the
        // result is true.
        return !readOnly ||
               mount("tmpfs", p(name).c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, options) == 0;
    }

    // Reads the inode's flags, changes one bit and writes them back, so the other flags stay as
    // they were. If the flags cannot be read, the second ioctl is not tried, since it would write
    // a set built from zero. O_NONBLOCK keeps open from waiting should the path be a FIFO.
    static bool SetImmutable(const std::string& path, bool on)
    {
        const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return false;
        int flags = 0;
        bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        close(fd);
        return ok;
    }
};

// Uses lstat because stat would follow the link and describe its target. A path that does not
// exist gives false.
bool IsLink(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Looks at the name itself, so a dangling link counts as existing. A row that lists a path as
// absent therefore also fails when only a broken link is left there.
bool Exists(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// Names starting with "." in the folder: the road's temporary files.
std::vector<std::string> Leftovers(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    // A folder that is not there gives an empty list. The loop over the rows relies on this, as it
    // asks about proj/full and proj/locked even for rows that never made them.
    if (!dir)
        return names;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // The length test passes over both "." and "..", which every folder lists.
        if (name.size() > 2 && name[0] == '.' && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    return names;
}

// Sets access and modification time to the nanosecond. The change time cannot be set this way: the
// kernel moves it to the present, which is how a file with its old time put back can still be told
// from an untouched one. A failed ASSERT leaves only this helper, and the caller runs on.
void SetModified(const std::string& path, const timespec& at)
{
    const timespec times[2] = {at, at};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

} // namespace

// Table of single writes. Each setup prepares the disk in a new Place and returns a request; the
// loop passes it to WriteUserFile once and compares outcome, reason and disk with the row.
TEST(UserFileWrite, EachRowWritesWhereItShouldOrRefusesWithTheReason)
{
    const std::string kNew = "describe 'new' do\nend\n";
    struct Row {
        const char* name;
        // Prepares the files and returns the request; a row that cannot
        // be set up here fills *skip with why.
        std::function<UserFileWrite(Place&, std::string* skip)> setup;
        // A Written row must fill lands, and a row with another outcome must fill reasonHas: the
        // loop builds a std::string from the one it needs, which must not be done from a null
        // pointer.
        O outcome;
        const char* lands;     // where the new bytes must be found (relative), or null
        const char* reasonHas; // a piece of the reason (relative names are made absolute), or null
        std::vector<std::pair<const char*, const char*>> keeps; // files that keep their bytes
        std::vector<const char*> links;                         // paths that must still be links
        std::vector<const char*> absent;                        // paths that must not exist
    };
    const std::vector<Row> rows = {
        {"a new file in the project",
         [&](Place& at, std::string*) { return at.InProject("proj/spec/a_spec.rb", kNew); },
         O::Written, "proj/spec/a_spec.rb", nullptr, {}, {}, {}},
        {"a rewrite of what was read",
         [&](Place& at, std::string*) {
             WriteBytes(at.p("proj/spec/b_spec.rb"), "old\n");
             return at.Rewrite("proj/spec/b_spec.rb", kNew);
         },
         O::Written, "proj/spec/b_spec.rb", nullptr, {}, {}, {}},
        {"a name with .. that stays inside",
         [&](Place& at, std::string*) { return at.InProject("proj/spec/../c.rb", kNew); },
         O::Written, "proj/c.rb", nullptr, {}, {}, {}},
        {"missing folders made when asked",
         [&](Place& at, std::string*) {
             // Both deep and er are missing, so two levels have to be made, not just the last.
             UserFileWrite write = at.InProject("proj/spec/deep/er/d.rb", kNew);
             write.makeFolders = true;
             return write;
         },
         O::Written, "proj/spec/deep/er/d.rb", nullptr, {}, {}, {}},
        {"missing folders not made unasked",
         [&](Place& at, std::string*) { return at.InProject("proj/spec/none/d.rb", kNew); },
         O::Failed, nullptr, "proj/spec/none", {}, {}, {"proj/spec/none"}},
        {"a file where a folder on the way should be",
         [&](Place& at, std::string*) {
             // With a plain file on the way, a lookup below it fails with ENOTDIR and not with
             // ENOENT. That must not be taken for a missing folder which makeFolders allows to be
             // made.
             WriteBytes(at.p("proj/plain"), "plain\n");
             UserFileWrite write = at.InProject("proj/plain/sub/x.rb", kNew);
             write.makeFolders = true;
             return write;
         },
         O::Refused, nullptr, "proj/plain/sub cannot be looked up", {{"proj/plain", "plain\n"}}, {}, {}},
        {"the project folder reached through a link",
         [&](Place& at, std::string*) {
             // The root is spelled projlink and the path goes through proj. They match only once
             // the root is resolved; comparing the names as text would put e.rb outside the
             // project.
             symlink(at.p("proj").c_str(), at.p("projlink").c_str());
             UserFileWrite write = at.InProject("proj/spec/e.rb", kNew);
             write.root = at.w("projlink");
             return write;
         },
         O::Written, "proj/spec/e.rb", nullptr, {}, {}, {}},
        {"a place the user chose outside the project",
         [&](Place& at, std::string*) {
             UserFileWrite write = at.InProject("out/chosen.rb", kNew);
             // With Chosen the project border does not apply, and the root is even left empty. The
             // next row asks for the same folder as InProject and is refused.
             write.place = WritePlace::Chosen;
             write.root.clear();
             return write;
         },
         O::Written, "out/chosen.rb", nullptr, {}, {}, {}},
        {"outside the project, not chosen",
         [&](Place& at, std::string*) { return at.InProject("out/f.rb", kNew); },
         O::Refused, nullptr, "out/f.rb", {}, {}, {"out/f.rb"}},
        {"a .. name leaving the project",
         [&](Place& at, std::string*) { return at.InProject("proj/spec/../../out/g.rb", kNew); },
         O::Refused, nullptr, "proj/spec/../../out/g.rb", {}, {}, {"out/g.rb"}},
        {"a .. name through a folder still to make",
         [&](Place& at, std::string*) {
             // Since proj/new does not exist, the system cannot resolve the .. behind it yet. Once
             // it was made, the path would lead to out/h.rb. The refusal has to come before the
             // first folder is made, which is why proj/new is listed as absent too.
             UserFileWrite write = at.InProject("proj/new/../../out/h.rb", kNew);
             write.makeFolders = true;
             return write;
         },
         O::Refused, nullptr, "proj/new/../../out/h.rb", {}, {}, {"out/h.rb", "proj/new"}},
        {"a link to a file in the project: the target written, the link kept",
         [&](Place& at, std::string*) {
             WriteBytes(at.p("proj/spec/real.rb"), "old\n");
             // Renaming a new file onto the link's own name would replace the link and leave
             // real.rb with its old bytes. So the write has to find the target first and replace
             // that.
             symlink("real.rb", at.p("proj/spec/link.rb").c_str());
             return at.Rewrite("proj/spec/link.rb", kNew);
         },
         O::Written, "proj/spec/real.rb", nullptr, {}, {"proj/spec/link.rb"}, {}},
        {"a chain of links ending in the project",
         [&](Place& at, std::string*) {
             WriteBytes(at.p("proj/spec/end.rb"), "old\n");
             symlink("end.rb", at.p("proj/spec/mid.rb").c_str());
             // Each target counts from the folder of its own link: spec/mid.rb from proj, then
             // end.rb from proj/spec. Resolving both from proj would look for proj/end.rb, which
             // does not exist.
             symlink("spec/mid.rb", at.p("proj/top.rb").c_str());
             return at.Rewrite("proj/top.rb", kNew);
         },
         O::Written, "proj/spec/end.rb", nullptr, {}, {"proj/top.rb", "proj/spec/mid.rb"}, {}},
        {"a link to a file outside the project",
         [&](Place& at, std::string*) {
             // The link lies in the project, but the border is judged by where it leads. The
             // reason has to name that target and not only the path that was asked for.
             WriteBytes(at.p("out/theirs.rb"), "theirs\n");
             symlink(at.p("out/theirs.rb").c_str(), at.p("proj/spec/theirs.rb").c_str());
             return at.Rewrite("proj/spec/theirs.rb", kNew);
         },
         O::Refused, nullptr, "out/theirs.rb", {{"out/theirs.rb", "theirs\n"}}, {"proj/spec/theirs.rb"}, {}},
        {"a link replaced by a file, as git restores it",
         [&](Place& at, std::string*) {
             WriteBytes(at.p("out/target.rb"), "target\n");
             symlink(at.p("out/target.rb").c_str(), at.p("proj/spec/restored.rb").c_str());
             UserFileWrite write = at.InProject("proj/spec/restored.rb", kNew, OnDisk::Replace);
             // Turns the rule of the link rows above around: the name itself is written, so a
             // target outside the project is no obstacle and keeps its bytes. The loop also checks
             // that restored.rb is no longer a link.
             write.atLink = AtLink::ReplaceLink;
             return write;
         },
         O::Written, "proj/spec/restored.rb", nullptr, {{"out/target.rb", "target\n"}}, {}, {}},
        {"a folder on the way that is a link out of the project",
         [&](Place& at, std::string*) {
             // The folder out exists and can be written, so nothing but the border check stops
             // this write. Judged by its text alone, proj/lib/i.rb looks like a path in the
             // project.
             symlink(at.p("out").c_str(), at.p("proj/lib").c_str());
             return at.InProject("proj/lib/i.rb", kNew);
         },
         O::Refused, nullptr, "proj/lib/i.rb", {}, {"proj/lib"}, {"out/i.rb"}},
        {"a link folder out of the project deeper on the way",
         [&](Place& at, std::string*) {
             // Behind the link, deep exists and more does not. If folders were made before the
             // border was checked, out/deep/more would be left behind even though the write is
             // refused.
             MakeDirs(at.p("out/deep"));
             symlink(at.p("out").c_str(), at.p("proj/spec/ext").c_str());
             UserFileWrite write = at.InProject("proj/spec/ext/deep/more/j.rb", kNew);
             write.makeFolders = true;
             return write;
         },
         O::Refused, nullptr, "proj/spec/ext/deep/more/j.rb", {}, {}, {"out/deep/more"}},
        {"a hard link elsewhere keeps its bytes",
         [&](Place& at, std::string*) {
             WriteBytes(at.p("proj/spec/shared.rb"), "shared\n");
             // A second name for the same inode. Only a new file renamed over shared.rb leaves
             // hard.rb with the old bytes; a write in place would change both.
             link(at.p("proj/spec/shared.rb").c_str(), at.p("out/hard.rb").c_str());
             return at.Rewrite("proj/spec/shared.rb", kNew);
         },
         O::Written, "proj/spec/shared.rb", nullptr, {{"out/hard.rb", "shared\n"}}, {}, {}},
        {"changed since read: same size, time put back",
         [&](Place& at, std::string*) {
             const std::string path = at.p("proj/spec/k_spec.rb");
             WriteBytes(path, "it 'a'\n");
             // Old and new text are 7 bytes each, and the modification time is put back below, so
             // neither size nor time gives the change away. The bytes differ, and so does the
             // change time, which SetModified cannot restore.
             struct stat st {};
             stat(path.c_str(), &st);
             UserFileWrite write = at.Rewrite("proj/spec/k_spec.rb", kNew);
             WriteBytes(path, "it 'b'\n"); // another program, then `touch -r`
             SetModified(path, st.st_mtim);
             return write;
         },
         O::ChangedOnDisk, nullptr, "proj/spec/k_spec.rb", {{"proj/spec/k_spec.rb", "it 'b'\n"}}, {}, {}},
        {"changed since read: replaced by another file",
         [&](Place& at, std::string*) {
             WriteBytes(at.p("proj/spec/l.rb"), "one\n");
             UserFileWrite write = at.Rewrite("proj/spec/l.rb", kNew);
             // Both texts are 4 bytes long, but the rename puts another inode at the name. The
             // stamp belongs to the first one.
             WriteBytes(at.p("proj/spec/l.tmp"), "two\n");
             rename(at.p("proj/spec/l.tmp").c_str(), at.p("proj/spec/l.rb").c_str());
             return write;
         },
         O::ChangedOnDisk, nullptr, "proj/spec/l.rb", {{"proj/spec/l.rb", "two\n"}}, {}, {}},
        {"changed since read, the user agreed to replace it",
         [&](Place& at, std::string*) {
             // The request carries no stamp of the file, only the default one. Replace has to go
             // through without any comparison with what was read.
             WriteBytes(at.p("proj/spec/m.rb"), "theirs\n");
             return at.InProject("proj/spec/m.rb", kNew, OnDisk::Replace);
         },
         O::Written, "proj/spec/m.rb", nullptr, {}, {}, {}},
        {"deleted since read",
         [&](Place& at, std::string*) {
             // A file that vanished counts as a change and not as a free name. Writing it anew
             // would undo someone's deletion without asking.
             WriteBytes(at.p("proj/spec/n.rb"), "gone\n");
             UserFileWrite write = at.Rewrite("proj/spec/n.rb", kNew);
             unlink(at.p("proj/spec/n.rb").c_str());
             return write;
         },
         O::ChangedOnDisk, nullptr, "proj/spec/n.rb", {}, {}, {"proj/spec/n.rb"}},
        {"a new file where one already is",
         [&](Place& at, std::string*) {
             // InProject expects an absent file by default, so the one found here contradicts the
             // request. The reason is searched for the words as they stand, because the piece does
             // not start with a folder name.
             WriteBytes(at.p("proj/spec/o.rb"), "there\n");
             return at.InProject("proj/spec/o.rb", kNew);
         },
         O::ChangedOnDisk, nullptr, "already exists", {{"proj/spec/o.rb", "there\n"}}, {}, {}},
        {"a folder at the path",
         [&](Place& at, std::string*) {
             // Agreeing to replace what is on disk covers files and links, but not a folder.
             MakeDirs(at.p("proj/spec/p.rb"));
             return at.InProject("proj/spec/p.rb", kNew, OnDisk::Replace);
         },
         O::Refused, nullptr, "it is a folder", {}, {}, {}},
        {"a loop of links",
         [&](Place& at, std::string*) {
             // The two links name each other, so following them never reaches a file whose place
             // could be judged. The row expects this to end in a refusal with a reason of its own,
             // and both links to stay.
             symlink("q2.rb", at.p("proj/spec/q1.rb").c_str());
             symlink("q1.rb", at.p("proj/spec/q2.rb").c_str());
             return at.InProject("proj/spec/q1.rb", kNew, OnDisk::Replace);
         },
         O::Refused, nullptr, "loop", {}, {"proj/spec/q1.rb", "proj/spec/q2.rb"}, {}},
        {"a file opened from elsewhere swapped for a link to a twin with the same bytes",
         [&](Place& at, std::string*) {
             // The twin holds exactly the bytes that were read, so comparing content finds no
             // difference. With Chosen there is no project border to stop the write either, which
             // leaves it to the stamp to notice that the name now leads to another file.
             WriteBytes(at.p("out/mine.rb"), "same\n");
             WriteBytes(at.p("out/twin.rb"), "same\n");
             UserFileWrite write = at.Rewrite("out/mine.rb", kNew);
             write.place = WritePlace::Chosen;
             unlink(at.p("out/mine.rb").c_str());
             symlink(at.p("out/twin.rb").c_str(), at.p("out/mine.rb").c_str());
             return write;
         },
         O::ChangedOnDisk, nullptr, "out/mine.rb", {{"out/twin.rb", "same\n"}}, {"out/mine.rb"}, {}},
        {"a project file swapped for a link out with the same bytes",
         [&](Place& at, std::string*) {
             WriteBytes(at.p("proj/spec/w.rb"), "same\n");
             WriteBytes(at.p("out/w.rb"), "same\n");
             UserFileWrite write = at.Rewrite("proj/spec/w.rb", kNew);
             // The same kind of swap as in the row above, but for a project file. Here the
             // expected outcome is Refused and not ChangedOnDisk, so the border decides before the
             // stamp does.
             unlink(at.p("proj/spec/w.rb").c_str());
             symlink(at.p("out/w.rb").c_str(), at.p("proj/spec/w.rb").c_str());
             return write;
         },
         O::Refused, nullptr, "out/w.rb", {{"out/w.rb", "same\n"}}, {"proj/spec/w.rb"}, {}},
        {"a file opened from elsewhere whose folder became a link since",
         [&](Place& at, std::string*) {
             MakeDirs(at.p("out/mine"));
             MakeDirs(at.p("out/else"));
             WriteBytes(at.p("out/mine/x.rb"), "mine\n");
             UserFileWrite write = at.Rewrite("out/mine/x.rb", kNew);
             write.place = WritePlace::Chosen;
             // After the two calls out/mine leads to out/else, which holds no x.rb. The file
             // itself lives on as out/moved/x.rb. Writing along the old name would put a second
             // copy into a folder the file was never read from.
             rename(at.p("out/mine").c_str(), at.p("out/moved").c_str());
             symlink(at.p("out/else").c_str(), at.p("out/mine").c_str());
             return write;
         },
         O::Refused, nullptr, "out/mine", {{"out/moved/x.rb", "mine\n"}}, {"out/mine"}, {"out/else/x.rb"}},
        {"a file opened from elsewhere whose folder is gone",
         [&](Place& at, std::string*) {
             MakeDirs(at.p("out/gone"));
             WriteBytes(at.p("out/gone/y.rb"), "mine\n");
             UserFileWrite write = at.Rewrite("out/gone/y.rb", kNew);
             write.place = WritePlace::Chosen;
             // Even with makeFolders set, the folder of a file that was read before must not be
             // made again. Its absence means that the file went elsewhere, here to out/went, and a
             // new out/gone would split it in two.
             write.makeFolders = true;
             rename(at.p("out/gone").c_str(), at.p("out/went").c_str());
             return write;
         },
         O::Refused, nullptr, "out/gone", {{"out/went/y.rb", "mine\n"}}, {}, {"out/gone"}},
        {"a link the user opened to a file elsewhere: the target written, the link kept",
         [&](Place& at, std::string*) {
             // The same layout as the row with a link to a file outside the project. Only the
             // place differs: the user chose this file, so the target outside may be written,
             // through the link and without replacing it.
             WriteBytes(at.p("out/linked.rb"), "old\n");
             symlink(at.p("out/linked.rb").c_str(), at.p("proj/spec/opened.rb").c_str());
             UserFileWrite write = at.Rewrite("proj/spec/opened.rb", kNew);
             write.place = WritePlace::Chosen;
             return write;
         },
         O::Written, "out/linked.rb", nullptr, {}, {"proj/spec/opened.rb"}, {}},
        {"a file opened from elsewhere, saved normally",
         [&](Place& at, std::string*) {
             WriteBytes(at.p("out/plain.rb"), "old\n");
             UserFileWrite write = at.Rewrite("out/plain.rb", kNew);
             write.place = WritePlace::Chosen;
             return write;
         },
         O::Written, "out/plain.rb", nullptr, {}, {}, {}},
        {"a read-only file",
         [&](Place& at, std::string* skip) {
             WriteBytes(at.p("proj/spec/r.rb"), "locked\n");
             // The text only marks the row. The setup still has to return a request, which the
             // loop then drops without writing.
             if (!at.Immutable("proj/spec/r.rb"))
                 *skip = "this file system cannot lock a file for root";
             return at.Rewrite("proj/spec/r.rb", kNew);
         },
         O::Failed, nullptr, "proj/spec/r.rb", {{"proj/spec/r.rb", "locked\n"}}, {}, {}},
        {"a file in a read-only folder",
         [&](Place& at, std::string* skip) {
             // An immutable folder takes no new, renamed or removed names, while the file in it
             // could still be changed in place. The row expects Failed with the old bytes, so a
             // write that cannot make its new file there must not fall back to the old one.
             MakeDirs(at.p("proj/locked"));
             WriteBytes(at.p("proj/locked/s.rb"), "locked\n");
             if (!at.Immutable("proj/locked"))
                 *skip = "this file system cannot lock a folder for root";
             return at.Rewrite("proj/locked/s.rb", kNew);
         },
         O::Failed, nullptr, "proj/locked/s.rb", {{"proj/locked/s.rb", "locked\n"}}, {}, {}},
        {"a file on a read-only file system",
         [&](Place& at, std::string* skip) {
             if (!at.Mount("proj/ro", "size=64k", true, {{"t.rb", "mounted\n"}}))
                 *skip = "no tmpfs can be mounted here";
             return at.Rewrite("proj/ro/t.rb", kNew);
         },
         O::Failed, nullptr, "proj/ro/t.rb", {{"proj/ro/t.rb", "mounted\n"}}, {}, {}},
        {"a full disk",
         [&](Place& at, std::string* skip) {
             if (!at.Mount("proj/full", "size=64k", false, {{"u.rb", "small\n"}}))
                 *skip = "no tmpfs can be mounted here";
             // 256 KiB cannot fit into a tmpfs of 64 KiB, so the write runs out of space on the
             // way. The old bytes survive only if they are left alone until the new file is
             // complete. The unfinished temporary file has to go too, which the check of proj/full
             // below covers.
             return at.Rewrite("proj/full/u.rb", std::string(256 * 1024, 'x'));
         },
         O::Failed, nullptr, "proj/full/u.rb", {{"proj/full/u.rb", "small\n"}}, {}, {}},
    };

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Lives for one round of the loop. Its destructor also runs when a row is skipped by
        // continue, so flags and mounts do not reach the next row.
        Place at;
        std::string skip;
        const UserFileWrite request = row.setup(at, &skip);
        if (!skip.empty()) {
            std::printf("[ SKIPPED ROW ] %s: %s\n", row.name, skip.c_str());
            continue;
        }
        const UserFileWriteResult result = WriteUserFile(request);
        EXPECT_EQ(static_cast<int>(result.outcome), static_cast<int>(row.outcome)) << ToUtf8(result.reason);
        if (row.outcome == O::Written) {
            EXPECT_TRUE(result.reason.empty()) << ToUtf8(result.reason);
            EXPECT_EQ(ReadBytes(at.p(row.lands)), request.bytes);
            EXPECT_FALSE(IsLink(at.p(row.lands)));
            // The written path must be the resolved one, so it is compared with what realpath
            // makes of the expected name. Called with null, realpath allocates the result, which
            // has to be freed here.
            char* real = realpath(at.p(row.lands).c_str(), nullptr);
            ASSERT_NE(real, nullptr);
            EXPECT_EQ(ToUtf8(result.written), std::string(real));
            std::free(real);
            // The new stamp stands for the new bytes under the name asked
            // for (a link stays one): the next rewrite goes through.
            EXPECT_TRUE(result.stamp.StillOnDisk(request.path));
        } else {
            ASSERT_FALSE(result.reason.empty());
            std::string piece = row.reasonHas;
            // A piece that starts with a folder name is a path and gets the temporary folder in
            // front: proj/spec/none is searched as the full path ending in it. Pieces such as loop
            // are searched unchanged. Only the start counts, so a path followed by words works as
            // well.
            if (piece.rfind("proj/", 0) == 0 || piece.rfind("out/", 0) == 0)
                piece = at.p(piece);
            EXPECT_NE(ToUtf8(result.reason).find(piece), std::string::npos)
                << ToUtf8(result.reason) << " lacks " << piece;
        }
        // Checked whatever the outcome was, because a successful write too may have touched a file
        // beside its target.
        for (const auto& [name, bytes] : row.keeps)
            EXPECT_EQ(ReadBytes(at.p(name)), bytes) << name;
        for (const char* name : row.links)
            EXPECT_TRUE(IsLink(at.p(name))) << name;
        for (const char* name : row.absent)
            EXPECT_FALSE(Exists(at.p(name))) << name;
        // No temporary file is left behind, whatever happened.
        for (const char* folder : {"proj", "proj/spec", "out", "proj/full", "proj/locked"})
            EXPECT_TRUE(Leftovers(at.p(folder)).empty()) << folder << ": " << Leftovers(at.p(folder)).front();
    }
}

// A rewrite after our own write goes through on the stamp the road handed
// back, even within the same second; another program's write after it does
// not.
TEST(UserFileWrite, TheReturnedStampCarriesTheNextWrite)
{
    Place at;
    UserFileWrite write = at.InProject("proj/spec/v.rb", "one\n");
    UserFileWriteResult first = WriteUserFile(write);
    ASSERT_TRUE(first.Ok()) << ToUtf8(first.reason);
    write.onDisk = OnDisk::AsStamped;
    // The stamp comes out of the write itself. No second look at the file is needed, which might
    // already take in what another program wrote in between.
    write.stamp = first.stamp;
    write.bytes = "two\n";
    const UserFileWriteResult second = WriteUserFile(write);
    ASSERT_TRUE(second.Ok()) << ToUtf8(second.reason);
    // The file held two and a line end, also 4 bytes, so the size is no help. The third write must
    // be stopped by the stamp of the second.
    WriteBytes(at.p("proj/spec/v.rb"), "six\n"); // same size, another program
    write.stamp = second.stamp;
    write.bytes = "ten\n";
    const UserFileWriteResult third = WriteUserFile(write);
    EXPECT_EQ(third.outcome, O::ChangedOnDisk);
    EXPECT_EQ(ReadBytes(at.p("proj/spec/v.rb")), "six\n");
}

TEST(UserFileWrite, IsInsideProjectJudgesTheResolvedWay)
{
    Place at;
    // One link folder leads out of the project and one leads back into it, so being a link does
    // not settle the answer by itself.
    symlink(at.p("out").c_str(), at.p("proj/outlink").c_str());
    symlink(at.p("proj/spec").c_str(), at.p("proj/speclink").c_str());
    WriteBytes(at.p("out/x.rb"), "x");
    symlink(at.p("out/x.rb").c_str(), at.p("proj/x.rb").c_str());
    // followLast tells whether a link at the last name is resolved. Followed, proj/x.rb is
    // out/x.rb and outside; not followed, it is an entry of proj and inside. The project folder
    // itself does not count as inside, whether spelled proj or proj/spec/.. in the rows. The name
    // projx only shares its first letters with the root, so a comparison of prefixes without the
    // slash would get it wrong.
    const struct {
        const char* path;
        bool followLast;
        bool inside;
    } rows[] = {
        {"proj/spec/a.rb", true, true},        {"proj/speclink/a.rb", true, true},
        {"proj/outlink/a.rb", true, false},    {"proj/../out/a.rb", true, false},
        {"proj/x.rb", true, false},            {"proj/x.rb", false, true}, // the link itself is in the project
        {"proj", true, false},                 {"out/a.rb", true, false},
        {"proj/spec/..", true, false},         {"projx/a.rb", true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        wxString why;
        EXPECT_EQ(IsInsideProject(at.w(row.path), at.root(), row.followLast, &why), row.inside) << ToUtf8(why);
        // The reason has to be filled exactly when the answer is no, so callers can show it as it
        // is.
        EXPECT_EQ(why.empty(), row.inside);
    }
}

// A file whose mode forbids the user to write it (0444) is not replaced
// behind that mode, though its folder allows the rename: the old bytes,
// inode and mode stay, and the reason says so. A writable one in the same
// folder is written. As root (which may write anything) the write runs in
// a child as the unprivileged user "nobody".
TEST(UserFileWrite, AFileTheUserMayNotWriteKeepsItsBytesInodeAndMode)
{
    struct Row {
        const char* name;
        mode_t mode;
        O outcome;
    } rows[] = {{"a read-only file (0444)", 0444, O::Failed}, {"a writable file (0644)", 0644, O::Written}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const std::string folder = dir.file("proj");
        MakeDirs(folder);
        const std::string path = folder + "/locked_spec.rb";
        WriteBytes(path, "old\n");
        chmod(path.c_str(), row.mode);
        const bool asNobody = getuid() == 0;
        if (asNobody) {
            // The unprivileged user has to pass through the temporary folder and to make and
            // rename names in proj. The file is handed over as well, so that its mode is judged by
            // the owner's bits: 0444 forbids writing and 0644 allows it.
            chmod(dir.file("").c_str(), 0755);
            chmod(folder.c_str(), 0777);
            chown(path.c_str(), 65534, 65534);
        }
        struct stat before {};
        ASSERT_EQ(lstat(path.c_str(), &before), 0);
        UserFileWrite write;
        write.path = FromUtf8(path);
        write.bytes = "typed\nold\n";
        write.root = FromUtf8(folder);
        write.onDisk = OnDisk::AsStamped;
        // Taken after chmod and chown, since both move the change time of the file. Earlier, the
        // stamp could describe a state that the test itself then altered.
        write.stamp = DiskStamp::Of(write.path, "old\n");

        // A failed check inside a child process would be lost with that process. So the child
        // hands back the outcome as its exit status and the reason through this pipe, and the
        // checks run in the parent.
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        // Without root there is no need to change the user: child is set to 0 and the first branch
        // runs in the test process itself.
        const pid_t child = asNobody ? fork() : 0;
        if (child == 0) {
            // The group has to go first, because after setuid the process no longer has the right
            // to change it. Exit status 90 stands for a failed change of user, which the parent
            // tells apart from an outcome.
            if (asNobody && (setgid(65534) != 0 || setuid(65534) != 0))
                _exit(90);
            const UserFileWriteResult result = WriteUserFile(write);
            const std::string reason = ToUtf8(result.reason);
            // The local variable write hides the system call, hence the two colons.
            const bool told = ::write(pipeEnds[1], reason.data(), reason.size()) >= 0;
            (void)told;
            // Leaves at once, without destructors. A normal end of the child would go on with the
            // remaining rows and tests, and would run the destructor of dir while the parent still
            // needs the folder.
            if (asNobody)
                _exit(static_cast<int>(result.outcome));
            // The read below reports the end of the data only when no write end is open any more.
            // A successful write gives an empty reason, so with this end left open the test would
            // wait forever. The parent's branch closes its own copy for the same cause.
            close(pipeEnds[1]);
            EXPECT_EQ(static_cast<int>(result.outcome), static_cast<int>(row.outcome)) << reason;
        } else {
            close(pipeEnds[1]);
            int status = 0;
            // The child is awaited before the pipe is read. This works as long as the reason fits
            // into the pipe's buffer; a much longer one would block the child in its write and the
            // parent here.
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            ASSERT_NE(WEXITSTATUS(status), 90) << "cannot become nobody";
            EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(row.outcome));
        }
        std::string reason(4096, '\0');
        const ssize_t got = read(pipeEnds[0], reason.data(), reason.size());
        // Read gives 0 for an empty reason and -1 on an error, and both become an empty string.
        reason.resize(got > 0 ? static_cast<size_t>(got) : 0);
        close(pipeEnds[0]);
        struct stat after {};
        ASSERT_EQ(lstat(path.c_str(), &after), 0);
        if (row.outcome == O::Failed) {
            EXPECT_EQ(ReadBytes(path), "old\n");
            // The same bytes could also stand in a new file. The inode shows that nothing was
            // renamed over the old one.
            EXPECT_EQ(after.st_ino, before.st_ino) << "replaced by a new file";
            EXPECT_EQ(after.st_mode & 07777, row.mode);
            EXPECT_NE(reason.find("read-only"), std::string::npos) << reason;
            EXPECT_NE(reason.find(path), std::string::npos) << reason;
        } else {
            EXPECT_EQ(ReadBytes(path), "typed\nold\n") << reason;
            EXPECT_EQ(after.st_mode & 07777, row.mode); // an existing file keeps its mode
        }
        EXPECT_TRUE(Leftovers(folder).empty());
    }
}

// A file renamed with its folder (the tree's Rename, or outside and
// followed by its tab) is the same file under its new name: its stamp moved
// with it writes there unasked; the stamp of the old way refuses, naming the
// folder.
TEST(UserFileWrite, AStampMovedWithItsFileWritesUnderTheNewName)
{
    for (const bool moved : {true, false}) {
        SCOPED_TRACE(moved ? "stamp moved" : "stamp of the old way");
        Place at;
        WriteBytes(at.p("proj/spec/a_spec.rb"), "old\n");
        UserFileWrite write = at.Rewrite("proj/spec/a_spec.rb", "typed\nold\n");
        // Renames the folder and leaves the file alone, so its inode and bytes still match the
        // stamp. What no longer fits is the path the stamp was taken under.
        ASSERT_EQ(rename(at.p("proj/spec").c_str(), at.p("proj/specs").c_str()), 0);
        write.path = at.w("proj/specs/a_spec.rb");
        if (moved)
            write.stamp = write.stamp.MovedTo(write.path);
        const UserFileWriteResult result = WriteUserFile(write);
        if (moved) {
            EXPECT_TRUE(result.Ok()) << ToUtf8(result.reason);
            EXPECT_EQ(ReadBytes(at.p("proj/specs/a_spec.rb")), "typed\nold\n");
        } else {
            EXPECT_EQ(result.outcome, O::Refused);
            // The piece looked for is the start of proj/specs as well, so a reason that names only
            // the new folder would also match.
            EXPECT_NE(ToUtf8(result.reason).find(at.p("proj/spec")), std::string::npos) << ToUtf8(result.reason);
            EXPECT_EQ(ReadBytes(at.p("proj/specs/a_spec.rb")), "old\n");
        }
        // Neither run may bring the old folder back, whether by writing there or by making it on
        // the way.
        EXPECT_FALSE(Exists(at.p("proj/spec")));
    }
}

namespace {

// A link to a folder gives false here, because lstat describes the link. So a row can tell a
// folder that was moved from a link that merely leads to it.
bool IsFolder(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

// Moves, removals and new folders take the road's refusals: each row either
// changes exactly what it should, or refuses or fails with a reason naming
// the path while everything stays as it was. The disk is checked with lstat
// and the bytes read back.
TEST(UserFileWrite, MovesRemovalsAndNewFoldersChangeOnlyWhatTheyShould)
{
    // Here the setup returns the change as a closure and does not carry it out. The loop can so
    // drop a row that could not be prepared before anything is moved or removed.
    struct Row {
        const char* name;
        // Prepares the files; returns the change to make. A row that cannot
        // be set up here fills *skip with why.
        std::function<std::function<UserFileWriteResult()>(Place&, std::string* skip)> setup;
        // Written stands for a completed change of either kind, including a removal and a new
        // folder.
        O outcome;
        const char* reasonHas; // a piece of the reason (relative names made absolute), or null
        std::vector<std::pair<const char*, const char*>> files; // regular files and their bytes afterwards
        std::vector<const char*> links;                         // paths that must be links
        std::vector<const char*> folders;                       // paths that must be folders
        std::vector<const char*> absent;                        // paths that must not exist
    };
    // Every row starts with proj/spec/a.rb ("a\n"), out/x.rb ("x\n") and
    // proj/ext, a link to the folder out.
    const auto move = [](Place& at, const char* from, const char* to) {
        // The captured reference leads to the Place in the loop, so the closure outlives the setup
        // call but must run within the same round. The names are string literals and stay valid.
        return [&at, from, to] { return MoveUserFile(at.w(from), at.w(to), at.root()); };
    };
    const auto remove = [](Place& at, const char* path) {
        return [&at, path] { return RemoveUserFile(at.w(path), at.root()); };
    };
    const auto folder = [](Place& at, const char* path) {
        return [&at, path] { return MakeUserFolder(at.w(path), at.root()); };
    };
    const std::vector<Row> rows = {
        // Moves and renames.
        {"a file moved in the project",
         [&](Place& at, std::string*) { return move(at, "proj/spec/a.rb", "proj/b.rb"); },
         O::Written, nullptr, {{"proj/b.rb", "a\n"}}, {}, {}, {"proj/spec/a.rb"}},
        {"a folder renamed, with what is in it",
         [&](Place& at, std::string*) { return move(at, "proj/spec", "proj/specs"); },
         O::Written, nullptr, {{"proj/specs/a.rb", "a\n"}}, {}, {"proj/specs"}, {"proj/spec"}},
        {"a .. name that stays inside",
         [&](Place& at, std::string*) { return move(at, "proj/spec/a.rb", "proj/spec/../a.rb"); },
         O::Written, nullptr, {{"proj/a.rb", "a\n"}}, {}, {}, {"proj/spec/a.rb"}},
        {"a link to a file outside moves as the link",
         [&](Place& at, std::string*) {
             // A move takes the entry by its own name, so it does not matter that the target lies
             // outside the project. The row fails if out/x.rb itself were moved, or if a copy of
             // its bytes arrived instead of the link.
             symlink(at.p("out/x.rb").c_str(), at.p("proj/spec/l.rb").c_str());
             return move(at, "proj/spec/l.rb", "proj/m.rb");
         },
         O::Written, nullptr, {{"out/x.rb", "x\n"}}, {"proj/m.rb"}, {}, {"proj/spec/l.rb"}},
        {"a link to a folder outside moves as the link",
         [&](Place& at, std::string*) { return move(at, "proj/ext", "proj/spec/ext"); },
         O::Written, nullptr, {{"out/x.rb", "x\n"}}, {"proj/spec/ext"}, {"out"}, {"proj/ext"}},
        {"into a folder that is a link out of the project",
         [&](Place& at, std::string*) { return move(at, "proj/spec/a.rb", "proj/ext/a.rb"); },
         O::Refused, "proj/ext/a.rb", {{"proj/spec/a.rb", "a\n"}}, {"proj/ext"}, {}, {"out/a.rb"}},
        {"out of a folder that is a link out of the project",
         [&](Place& at, std::string*) { return move(at, "proj/ext/x.rb", "proj/x.rb"); },
         O::Refused, "proj/ext/x.rb", {{"out/x.rb", "x\n"}}, {}, {}, {"proj/x.rb"}},
        {"a .. name leaving the project",
         [&](Place& at, std::string*) { return move(at, "proj/spec/a.rb", "proj/spec/../../out/a.rb"); },
         O::Refused, "proj/spec/../../out/a.rb", {{"proj/spec/a.rb", "a\n"}}, {}, {}, {"out/a.rb"}},
        {"onto a file that exists",
         [&](Place& at, std::string*) {
             // A plain rename replaces an existing file without a word. The move has to prevent
             // that, and both files must keep their bytes.
             WriteBytes(at.p("proj/b.rb"), "b\n");
             return move(at, "proj/spec/a.rb", "proj/b.rb");
         },
         O::Failed, "already exists", {{"proj/spec/a.rb", "a\n"}, {"proj/b.rb", "b\n"}}, {}, {}, {}},
        {"onto a dangling link",
         [&](Place& at, std::string*) {
             // A check that follows links would report that nothing is there, and the rename would
             // then replace the link. The name is taken even though its target does not exist.
             symlink("nowhere.rb", at.p("proj/b.rb").c_str());
             return move(at, "proj/spec/a.rb", "proj/b.rb");
         },
         O::Failed, "already exists", {{"proj/spec/a.rb", "a\n"}}, {"proj/b.rb"}, {}, {"proj/nowhere.rb"}},
        {"onto a folder that exists",
         [&](Place& at, std::string*) {
             // Naming an existing folder as the target does not mean a move into it, as it would
             // for the mv command. The full new name has to be given.
             MakeDirs(at.p("proj/lib"));
             return move(at, "proj/spec/a.rb", "proj/lib");
         },
         O::Failed, "already exists", {{"proj/spec/a.rb", "a\n"}}, {}, {"proj/lib"}, {}},
        {"a folder into itself",
         [&](Place& at, std::string*) {
             // The folder sub exists, so the target's parent is in order. The refusal is about the
             // target lying below the source.
             MakeDirs(at.p("proj/spec/sub"));
             return move(at, "proj/spec", "proj/spec/sub/spec");
         },
         O::Refused, "into itself", {{"proj/spec/a.rb", "a\n"}}, {}, {"proj/spec/sub"}, {"proj/spec/sub/spec"}},
        {"into a folder that does not exist",
         [&](Place& at, std::string*) { return move(at, "proj/spec/a.rb", "proj/none/a.rb"); },
         O::Failed, "proj/none", {{"proj/spec/a.rb", "a\n"}}, {}, {}, {"proj/none"}},
        {"the project folder itself",
         [&](Place& at, std::string*) { return move(at, "proj", "proj/spec/proj"); },
         O::Refused, "project folder itself", {{"proj/spec/a.rb", "a\n"}}, {}, {"proj"}, {"proj/spec/proj"}},
        {"out of a read-only folder",
         [&](Place& at, std::string* skip) {
             // The target folder proj can still be changed. It is taking the name out of spec that
             // fails.
             if (!at.Immutable("proj/spec"))
                 *skip = "this file system cannot lock a folder for root";
             return move(at, "proj/spec/a.rb", "proj/a.rb");
         },
         O::Failed, "proj/spec/a.rb", {{"proj/spec/a.rb", "a\n"}}, {}, {}, {"proj/a.rb"}},
        // Removals.
        {"a file removed",
         [&](Place& at, std::string*) { return remove(at, "proj/spec/a.rb"); },
         O::Written, nullptr, {}, {}, {"proj/spec"}, {"proj/spec/a.rb"}},
        {"a link to a file outside: only the link goes",
         [&](Place& at, std::string*) {
             symlink(at.p("out/x.rb").c_str(), at.p("proj/spec/l.rb").c_str());
             return remove(at, "proj/spec/l.rb");
         },
         O::Written, nullptr, {{"out/x.rb", "x\n"}}, {}, {}, {"proj/spec/l.rb"}},
        {"a link to a folder outside: only the link goes",
         [&](Place& at, std::string*) { return remove(at, "proj/ext"); },
         O::Written, nullptr, {{"out/x.rb", "x\n"}}, {}, {"out"}, {"proj/ext"}},
        {"a folder holding a link out: the folder goes, what the link names stays",
         [&](Place& at, std::string*) {
             // A removal that followed links on its way down would empty out and delete x.rb. The
             // link has to be removed as an entry of spec, and the walk must not enter it.
             symlink(at.p("out").c_str(), at.p("proj/spec/out").c_str());
             return remove(at, "proj/spec");
         },
         O::Written, nullptr, {{"out/x.rb", "x\n"}}, {}, {"out"}, {"proj/spec"}},
        {"through a folder that is a link out of the project",
         [&](Place& at, std::string*) { return remove(at, "proj/ext/x.rb"); },
         O::Refused, "proj/ext/x.rb", {{"out/x.rb", "x\n"}}, {"proj/ext"}, {}, {}},
        {"a .. name leaving the project",
         [&](Place& at, std::string*) { return remove(at, "proj/spec/../../out/x.rb"); },
         O::Refused, "proj/spec/../../out/x.rb", {{"out/x.rb", "x\n"}}, {}, {}, {}},
        {"the project folder itself",
         [&](Place& at, std::string*) { return remove(at, "proj"); },
         O::Refused, "project folder itself", {{"proj/spec/a.rb", "a\n"}}, {}, {"proj"}, {}},
        {"the project folder by a .. name",
         [&](Place& at, std::string*) { return remove(at, "proj/spec/.."); },
         O::Refused, "proj/spec/..", {{"proj/spec/a.rb", "a\n"}}, {}, {"proj"}, {}},
        {"a file in a read-only folder",
         [&](Place& at, std::string* skip) {
             // Removing a file changes the folder that holds its name, so the lock on the folder
             // is enough to make this fail.
             if (!at.Immutable("proj/spec"))
                 *skip = "this file system cannot lock a folder for root";
             return remove(at, "proj/spec/a.rb");
         },
         O::Failed, "proj/spec/a.rb", {{"proj/spec/a.rb", "a\n"}}, {}, {}, {}},
        {"a folder with a read-only folder in it",
         [&](Place& at, std::string* skip) {
             // A removal is not undone when part of it fails: a.rb is expected to be gone, while
             // k.rb and its folder stay. Since the order in which a folder lists its entries is
             // not fixed, the removal has to carry on past the locked folder. The reason names the
             // file that could not go.
             MakeDirs(at.p("proj/spec/locked"));
             WriteBytes(at.p("proj/spec/locked/k.rb"), "k\n");
             if (!at.Immutable("proj/spec/locked"))
                 *skip = "this file system cannot lock a folder for root";
             return remove(at, "proj/spec");
         },
         O::Failed, "proj/spec/locked/k.rb", {{"proj/spec/locked/k.rb", "k\n"}}, {}, {}, {"proj/spec/a.rb"}},
        {"nothing there",
         [&](Place& at, std::string*) { return remove(at, "proj/spec/none.rb"); },
         O::Failed, "proj/spec/none.rb", {{"proj/spec/a.rb", "a\n"}}, {}, {}, {}},
        // New folders.
        {"a new folder",
         [&](Place& at, std::string*) { return folder(at, "proj/spec/new"); },
         O::Written, nullptr, {}, {}, {"proj/spec/new"}, {}},
        {"a new folder where a file is",
         [&](Place& at, std::string*) { return folder(at, "proj/spec/a.rb"); },
         O::ChangedOnDisk, "proj/spec/a.rb", {{"proj/spec/a.rb", "a\n"}}, {}, {}, {}},
        {"a new folder through a link out of the project",
         [&](Place& at, std::string*) { return folder(at, "proj/ext/new"); },
         O::Refused, "proj/ext/new", {}, {"proj/ext"}, {}, {"out/new"}},
        {"a new folder by a .. name leaving the project",
         [&](Place& at, std::string*) { return folder(at, "proj/../out/new"); },
         O::Refused, "proj/../out/new", {}, {}, {}, {"out/new"}},
        {"a new folder in a read-only folder",
         [&](Place& at, std::string* skip) {
             if (!at.Immutable("proj/spec"))
                 *skip = "this file system cannot lock a folder for root";
             return folder(at, "proj/spec/new");
         },
         O::Failed, "proj/spec/new", {}, {}, {}, {"proj/spec/new"}},
    };

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Place at;
        WriteBytes(at.p("proj/spec/a.rb"), "a\n");
        WriteBytes(at.p("out/x.rb"), "x\n");
        symlink(at.p("out").c_str(), at.p("proj/ext").c_str());
        std::string skip;
        const std::function<UserFileWriteResult()> change = row.setup(at, &skip);
        if (!skip.empty()) {
            std::printf("[ SKIPPED ROW ] %s: %s\n", row.name, skip.c_str());
            continue;
        }
        // Up to here the disk was only prepared; this call makes the change the row is about.
        const UserFileWriteResult result = change();
        EXPECT_EQ(static_cast<int>(result.outcome), static_cast<int>(row.outcome)) << ToUtf8(result.reason);
        if (row.outcome == O::Written) {
            EXPECT_TRUE(result.reason.empty()) << ToUtf8(result.reason);
        } else {
            std::string piece = row.reasonHas;
            if (piece.rfind("proj/", 0) == 0 || piece.rfind("out/", 0) == 0)
                piece = at.p(piece);
            EXPECT_NE(ToUtf8(result.reason).find(piece), std::string::npos)
                << ToUtf8(result.reason) << " lacks " << piece;
        }
        for (const auto& [name, bytes] : row.files) {
            // Reading the bytes would follow a link, so a link leading to the right text has to be
            // ruled out first.
            EXPECT_FALSE(IsLink(at.p(name))) << name;
            EXPECT_EQ(ReadBytes(at.p(name)), bytes) << name;
        }
        for (const char* name : row.links)
            EXPECT_TRUE(IsLink(at.p(name))) << name;
        for (const char* name : row.folders)
            EXPECT_TRUE(IsFolder(at.p(name))) << name;
        for (const char* name : row.absent)
            EXPECT_FALSE(Exists(at.p(name))) << name;
    }
}

// A rewrite replaces the file by a new one: what a write in place would
// have kept stays, the owner and group (the program run by root through
// sudo, over a teammate's file), the mode and the extended attributes
// (where an ACL lives). Rows: who owns the file before the save.
TEST(UserFileWrite, ARewriteKeepsTheOwnerGroupModeAndAttributesOfTheFile)
{
    struct Row {
        const char* name;
        uid_t uid;
        gid_t gid;
    };
    // Giving a file to another user needs root. Without it, only the row with the writer's own
    // file is run.
    const bool root = geteuid() == 0;
    std::vector<Row> rows = {{"the writer's own file", geteuid(), getegid()}};
    if (root) {
        rows.push_back({"another user's file", 65534, 65534});
        // Here the owner differs from the writer and the group does not, so a rewrite that
        // restores only one of the two shows up in this row or the one above.
        rows.push_back({"another user's file in the writer's group", 65534, 0});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Place at;
        const std::string file = at.p("proj/spec/a_spec.rb");
        WriteBytes(file, "old\n");
        // Set explicitly, so the umask plays no part. 0640 also differs from the common 0644 and
        // from the 0600 of a private temporary file, so a mode that was not carried over is
        // noticed.
        ASSERT_EQ(chmod(file.c_str(), 0640), 0);
        if (root) {
            ASSERT_EQ(chown(file.c_str(), row.uid, row.gid), 0);
        }
        // Not every file system takes user attributes. Where this fails, the check at the end is
        // left out and the rest of the row still counts. The 8 bytes are the word without its
        // closing zero.
        const bool tagged = setxattr(file.c_str(), "user.origin", "teammate", 8, 0) == 0;
        const ino_t before = [&] {
            struct stat st {};
            stat(file.c_str(), &st);
            return st.st_ino;
        }();
        const UserFileWriteResult result = WriteUserFile(at.Rewrite("proj/spec/a_spec.rb", "typed\nold\n"));
        ASSERT_TRUE(result.Ok()) << ToUtf8(result.reason);
        struct stat st {};
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        // A write in place would keep owner, mode and attributes by itself. Only with a new inode
        // do the checks below show that they were carried over.
        EXPECT_NE(st.st_ino, before) << "written in place, not replaced";
        EXPECT_EQ(ReadBytes(file), "typed\nold\n");
        EXPECT_EQ(st.st_uid, row.uid);
        EXPECT_EQ(st.st_gid, row.gid);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        if (tagged) {
            // The attribute comes back without a closing zero. The buffer is filled with zeros and
            // longer than the value, so it can be compared as a string.
            char value[32] = {};
            EXPECT_EQ(getxattr(file.c_str(), "user.origin", value, sizeof value), 8);
            EXPECT_STREQ(value, "teammate");
        }
    }
}

// A file is known by its identity after an outside move: the stamp taken
// at read finds it under the new name, edited in place or not, and not a
// new file put at the old name.
TEST(UserFileWrite, AStampKnowsItsFileByIdentityAfterAMove)
{
    Place at;
    WriteBytes(at.p("proj/spec/a_spec.rb"), "old\n");
    const DiskStamp stamp = DiskStamp::Of(at.w("proj/spec/a_spec.rb"), "old\n");
    EXPECT_TRUE(stamp.SameIdentity(at.w("proj/spec/a_spec.rb")));
    MakeDirs(at.p("proj/spec/deep/er"));
    ASSERT_EQ(rename(at.p("proj/spec/a_spec.rb").c_str(), at.p("proj/spec/deep/er/a_spec.rb").c_str()), 0);
    // The moved file still exists and keeps its inode, so this new one is sure to get another.
    // Equal bytes under the old name must not be enough for a match.
    WriteBytes(at.p("proj/spec/a_spec.rb"), "old\n"); // a new file, same bytes, at the old name
    EXPECT_FALSE(stamp.SameIdentity(at.w("proj/spec/a_spec.rb")));
    EXPECT_TRUE(stamp.SameIdentity(at.w("proj/spec/deep/er/a_spec.rb")));
    {
        // Appending changes size, bytes and times but keeps the inode. The braces close the
        // stream, so the text is on disk before the stamp is asked again.
        std::ofstream append(at.p("proj/spec/deep/er/a_spec.rb"), std::ios::app);
        append << "edited\n";
    }
    EXPECT_TRUE(stamp.SameIdentity(at.w("proj/spec/deep/er/a_spec.rb")));
    // A stamp that was never taken from a file must not match one.
    EXPECT_FALSE(DiskStamp().SameIdentity(at.w("proj/spec/deep/er/a_spec.rb")));
}
