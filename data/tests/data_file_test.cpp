// The data-file reader and writer on real files in a temporary directory.
#include "data/data_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace data {
namespace {

namespace fs = std::filesystem;

class DataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "kz-data-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  void put(const std::string& name, const std::string& contents) const {
    std::ofstream(path(name), std::ios::binary) << contents;
  }
  std::string get(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }
  fs::path dir_;
};

TEST_F(DataFileTest, AValueThatIsNotFiniteIsNeverWritten) {
  put("net.dat", "OLD\n");
  DataWriter w;
  w.write_values({1.0f, std::numeric_limits<float>::infinity()});
  EXPECT_EQ(w.commit(path("net.dat")), std::optional<std::string>("UN VALOR NO ES UN NUMERO"));
  EXPECT_EQ(get("net.dat"), "OLD\n");
  EXPECT_EQ(w.commit(path("new.dat")), std::optional<std::string>("UN VALOR NO ES UN NUMERO"));
  EXPECT_FALSE(fs::exists(path("new.dat")));
}

}  // namespace
}  // namespace data
