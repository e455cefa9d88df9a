// What the model benchmarks share: plant models in the exchange schema of the sizes a program
// asks for, generated into a temporary directory that is removed with the object, so that no
// model is ever part of the source tree. Single-threaded, like a benchmark run.
#ifndef KOLV_BENCH_GENERATED_PLANT_MODELS_H
#define KOLV_BENCH_GENERATED_PLANT_MODELS_H

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <system_error>

namespace kolv_bench {

// One piping network system of the exchange schema with its label, segments, components,
// nozzle and equipment, about 2.5 kB; `n` makes its IDs unique.
inline void WritePlantBlock(std::ostream& out, long long n) {
  const std::string id = std::to_string(n);
  out << "  <Equipment ID=\"EQ-" << id << "\" ComponentClass=\"Vessel\" ComponentName=\"V-" << id
      << "\">\n    <GenericAttributes Set=\"Engineering\" Number=\"1\">\n"
      << "      <GenericAttribute Name=\"Service\" Value=\"Separator\"/>\n"
      << "    </GenericAttributes>\n"
      << "    <Nozzle ID=\"NZ-" << id << "-1\" ComponentClass=\"Nozzle\" ComponentName=\"N1\"/>\n"
      << "    <Nozzle ID=\"NZ-" << id << "-2\" ComponentClass=\"Nozzle\" ComponentName=\"N2\"/>\n"
      << "    <Label ID=\"LB-" << id
      << "\" ComponentClass=\"EquipmentLabel\" ComponentName=\"label\"/>\n  </Equipment>\n"
      << "  <PipingNetworkSystem ID=\"PNS-" << id << "\" ComponentClass=\"PipingNetworkSystem\">\n"
      << "    <Label ID=\"LB-" << id
      << "-L\" ComponentClass=\"PipingNetworkSystemLabel\" ComponentName=\"line label\"/>\n";
  for (int segment = 0; segment < 3; ++segment) {
    const std::string sid = id + "-" + std::to_string(segment);
    out << "    <PipingNetworkSegment ID=\"PNSG-" << sid
        << "\" ComponentClass=\"PipingNetworkSegment\">\n"
        << "      <PipingComponent ID=\"PC-" << sid
        << "-1\" ComponentClass=\"GateValve\" ComponentName=\"HV\"/>\n"
        << "      <PipingComponent ID=\"PC-" << sid << "-2\" ComponentClass=\"Reducer\">\n"
        << "        <GenericAttributes Set=\"Piping\" Number=\"1\">\n"
        << "          <GenericAttribute Name=\"InsulationCode\" Value=\"Hot\"/>\n"
        << "        </GenericAttributes>\n      </PipingComponent>\n"
        << "      <PipingComponent ID=\"PC-" << sid
        << "-3\" ComponentClass=\"Flange\" ComponentName=\"F\"/>\n    </PipingNetworkSegment>\n";
  }
  out << "  </PipingNetworkSystem>\n";
}

class GeneratedPlantModels {
 public:
  static constexpr long long kMegabyte = 1000 * 1000;

  explicit GeneratedPlantModels(const std::string& prefix)
      : dir_(std::filesystem::temp_directory_path() /
             (prefix + "-" +
              std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()))) {
    std::filesystem::create_directories(dir_);
  }
  GeneratedPlantModels(const GeneratedPlantModels&) = delete;
  GeneratedPlantModels& operator=(const GeneratedPlantModels&) = delete;
  ~GeneratedPlantModels() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // Writes a model of about `megabytes` MB at `name` below the directory; returns its path.
  std::string Write(const std::string& name, long long megabytes) const {
    const std::filesystem::path path = dir_ / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PlantModel>\n";
    for (long long n = 0; out.tellp() < megabytes * kMegabyte; ++n) {
      WritePlantBlock(out, n);
    }
    out << "</PlantModel>\n";
    return path.string();
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

 private:
  std::filesystem::path dir_;
};

}  // namespace kolv_bench

#endif
