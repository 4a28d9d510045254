# REST requests with JSON bodies: creates an item, reads it back and lists
# the items. REST_ITEMS_PATH names the collection's path.
load File.expand_path("../test_helper.rb", __dir__)

describe "REST service" do
  include TestHelper

  let(:items_path) { ENV["REST_ITEMS_PATH"] || "/api/items" }

  it "creates an item and reads it back" do
    name = unique_name("item")
    created = post_json(items_path, { "name" => name })
    expect(created.code).to eq("201")
    item = JSON.parse(created.body)
    expect(item["name"]).to eq(name)

    fetched = http_get("#{items_path}/#{item['id']}")
    expect(fetched.code).to eq("200")
    expect(JSON.parse(fetched.body)["name"]).to eq(name)
  end

  it "lists the items" do
    response = http_get(items_path)
    expect(response.code).to eq("200")
    expect(JSON.parse(response.body)).to be_an(Array)
  end
end
