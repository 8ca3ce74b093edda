// Runs a fuzz target without a fuzzing engine: every file named on the command line, and
// every file in a folder named there, goes to the target once, in name order. This keeps the
// targets building and their seed corpora passing in every build.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputs_of(int argc, char** argv) {
  std::vector<fs::path> inputs;
  for (int i = 1; i < argc; ++i) {
    const fs::path named(argv[i]);
    if (!fs::is_directory(named)) {
      inputs.push_back(named);
      continue;
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(named)) {
      if (entry.is_regular_file()) inputs.push_back(entry.path());
    }
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<fs::path> inputs = inputs_of(argc, argv);
  if (inputs.empty()) {
    std::cerr << "usage: " << argv[0] << " FILE|FOLDER...: no input files found\n";
    return 2;
  }
  for (const fs::path& input : inputs) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(input, error);
    std::ifstream in(input, std::ios::binary);
    // Exactly the input's size, so that the sanitizers see a read past its end.
    std::vector<std::uint8_t> bytes(error ? 0 : size);
    if (error || !in.read(reinterpret_cast<char*>(bytes.data()),
                          static_cast<std::streamsize>(bytes.size()))) {
      std::cerr << input.string() << ": cannot be read\n";
      return 2;
    }
    std::cout << input.filename().string() << " (" << bytes.size() << " bytes)" << std::endl;
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  }
  std::cout << "replayed " << inputs.size() << " inputs\n";
  return 0;
}
